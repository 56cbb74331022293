/*
 * Paints a lowered line at the bottom: grey in the second-to-last row, white in the last.
 */
#include "bevel.h"

#include <QPainter>

void TBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int bottom = height() - 1;
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawLine(0, bottom - 1, width() - 1, bottom - 1);
    painter.setPen(Qt::white);
    painter.drawLine(0, bottom, width() - 1, bottom);
}
