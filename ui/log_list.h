#pragma once

#include <QListWidget>

// The activity log's list: lines are only ever appended. A line wider than the list (a
// long "Transfer Error" reason, a deep path) is broken over as many rows as it needs,
// at spaces where it can, so that nothing needs sideways scrolling; it stays one line of
// the log, selected and double-clicked whole.
class TLogList : public QListWidget {
    Q_OBJECT
  public:
    explicit TLogList(QWidget* parent);

    // Appends a line; with select it becomes the selected line, scrolled into view. The
    // rows are laid out at once, so a repaint that follows shows the new line even while
    // a send keeps the event loop from laying them out later.
    void AppendLine(const QString& text, bool select);
};
