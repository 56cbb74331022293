#pragma once

#include <QLabel>

// A named label of plain text that wraps: file names and notes from outside are never
// read as rich text.
QLabel* MakePlainLabel(QWidget* parent, const char* name, const QString& text);
