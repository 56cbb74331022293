#pragma once

#include <QListWidget>

// The activity log's list: lines are only ever appended.
class TLogList : public QListWidget {
    Q_OBJECT
  public:
    using QListWidget::QListWidget;

    // Appends a line; with select it becomes the selected line, scrolled into view. The
    // rows are laid out at once, so a repaint that follows shows the new line even while
    // a send keeps the event loop from laying them out later.
    void AppendLine(const QString& text, bool select);
};
