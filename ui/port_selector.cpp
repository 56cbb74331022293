#include "port_selector.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QProxyStyle>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// Below this a name is no longer easy to read; a longer one loses letters from its middle,
// its tooltip whole.
constexpr int kSmallestPixels = 9;

// The desktop's look with a narrower arrow and less padding, so that a name has room.
class TNarrowArrowStyle : public QProxyStyle {
  public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        if (control != CC_ComboBox || (part != SC_ComboBoxArrow && part != SC_ComboBoxEditField))
            return QProxyStyle::subControlRect(control, option, part, widget);
        constexpr int kFrame = 2;
        constexpr int kArrowWidth = 13;
        const QRect inside = option->rect.adjusted(kFrame, kFrame, -kFrame, -kFrame);
        const QRect arrow(inside.right() - kArrowWidth + 1, inside.top(), kArrowWidth,
                          inside.height());
        if (part == SC_ComboBoxArrow) return visualRect(option->direction, option->rect, arrow);
        const QRect field(inside.left() + 1, inside.top(), arrow.left() - inside.left() - 2,
                          inside.height());
        return visualRect(option->direction, option->rect, field);
    }
};

}  // namespace

TPortSelector::TPortSelector(TPortLister listPorts, QWidget* parent)
    : QComboBox(parent), listPorts_(std::move(listPorts)), givenFont_(font()) {
    auto* narrow = new TNarrowArrowStyle;
    narrow->setParent(this);
    setStyle(narrow);
    connect(this, &QComboBox::currentIndexChanged, this, &TPortSelector::ShowChosen);
    Refresh();
}

void TPortSelector::Refresh() {
    const QString chosen = currentText();
    clear();
    for (const TListedPort& port : listPorts_()) {
        QStringList details;
        for (const std::string& line : port.details) details << QString::fromStdString(line);
        addItem(QString::fromStdString(port.name));
        setItemData(count() - 1, details.join('\n'), Qt::ToolTipRole);
    }
    const int kept = findText(chosen);
    setCurrentIndex(kept >= 0 ? kept : (count() > 0 ? 0 : -1));
    ShowChosen();
}

void TPortSelector::showPopup() {
    Refresh();
    QComboBox::showPopup();
}

void TPortSelector::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    // A font set from outside is the one to draw in; the fitted one is only ever smaller.
    if (event->type() == QEvent::FontChange && !fitting_) {
        givenFont_ = font();
        view()->setFont(givenFont_);
        FitChosenName();
    }
}

void TPortSelector::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    FitChosenName();
}

// The tooltip gives the whole name with the rest of what is known of the port.
void TPortSelector::ShowChosen() {
    setToolTip(currentData(Qt::ToolTipRole).toString());
    FitChosenName();
}

// The field less the pixel the style leaves clear on each side of the name.
int TPortSelector::NameRoom() {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()
               ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
               .width() -
           2;
}

// As QComboBox draws itself, but with the name elided in the middle rather than clipped.
void TPortSelector::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, NameRoom());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void TPortSelector::FitChosenName() {
    const int room = NameRoom();
    QFont fitted = givenFont_;
    const int given = givenFont_.pixelSize();
    for (int pixels = given; given > 0 && pixels >= kSmallestPixels; --pixels) {
        fitted.setPixelSize(pixels);
        if (QFontMetrics(fitted).horizontalAdvance(currentText()) <= room) break;
    }
    fitting_ = true;
    setFont(fitted);
    fitting_ = false;
}
