#include "log_list.h"

#include <QStyle>

TLogList::TLogList(QWidget* parent) : QListWidget(parent) {
    setWordWrap(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TLogList::AppendLine(const QString& text, bool select) {
    auto* item = new QListWidgetItem(text, this);
    // Measured against the room left beside the vertical scroll bar the log soon has, so
    // that no line needs measuring again when the bar appears.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect =
        QRect(0, 0, contentsRect().width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent), 1);
    item->setSizeHint(itemDelegate()->sizeHint(option, indexFromItem(item)));
    executeDelayedItemsLayout();
    if (select) setCurrentRow(count() - 1);
}
