/*
 * Creates a named, word-wrapping label that shows its text literally, never as rich text.
 */
#include "plain_label.h"

QLabel* MakePlainLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
