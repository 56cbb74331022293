#include "log_list.h"

void TLogList::AppendLine(const QString& text, bool select) {
    addItem(text);
    executeDelayedItemsLayout();
    if (select) setCurrentRow(count() - 1);
}
