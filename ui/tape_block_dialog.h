#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "tape_rows.h"
#include "tape_send.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The blocks of a tape image before anything is sent: the tape's text and archive notes,
// then a row per block (number, kind, name, length, start address or autostart line, and
// why a block is not ticked), a tick per sendable block, a start address field for bytes
// that came without a header, the loader-rewrite tick, a line telling the Spectrum user
// what to type, and Send and Cancel. Send is offered once the ticks can be sent as they are.
class TTapeBlockDialog : public QDialog {
    Q_OBJECT
  public:
    enum TColumn { NumberColumn, KindColumn, NameColumn, LengthColumn, StartColumn, NoteColumn };

    TTapeBlockDialog(QWidget* parent, const std::string& path,
                     const std::vector<std::string>& notes, std::vector<TTapeRow> rows);

    // The ticked rows with their start addresses, and the rewrite tick.
    TTapeSendChoice Choice() const;

  private:
    void AddRow(const TTapeRow& row);
    void Update();
    // Why the ticks cannot be sent as they are; empty when they can.
    QString Problem() const;
    QString LoadCommand() const;
    bool Ticked(std::size_t row) const;
    std::optional<std::uint16_t> StartAddress(std::size_t row) const;

    std::vector<TTapeRow> rows_;
    QTreeWidget* list_ = nullptr;
    std::vector<QLineEdit*> startFields_;  // per row; none where no address is asked
    QCheckBox* rewrite_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* send_ = nullptr;
};
