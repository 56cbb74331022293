/*
 * Shows a snapshot's screen, its summary and a hint for loading it, with a Fast tick and the Send
 * and Cancel buttons. Both summaries are kept as lists of lines, and ticking the box swaps which
 * one the label shows. Fast() reports the tick's current state.
 */
#include "snapshot_send_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "plain_label.h"
#include "screen_view.h"

TSnapshotSendDialog::TSnapshotSendDialog(QWidget* parent, const std::string& path,
                                         const std::vector<std::uint8_t>& screen,
                                         const std::vector<std::string>& summary,
                                         const std::vector<std::string>& fastSummary,
                                         const std::string& loadCommand)
    : QDialog(parent) {
    setObjectName("SnapshotSend");
    // The caption is the file name then " - Snapshot", e.g. "game.z80 - Snapshot"; the path is
    // decoded with the local 8-bit encoding.
    setWindowTitle(QFileInfo(QString::fromLocal8Bit(path.c_str())).fileName() + " - Snapshot");
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);

    auto* view = new TScreenView(screen, this);
    view->setObjectName("SnapshotScreen");
    // A stretch factor of 1 gives the screen all the extra height when the dialog is enlarged with
    // its size grip.
    layout->addWidget(view, 1);

    // Both summaries are converted once here, so a toggle only joins the lines and sets the text.
    for (const std::string& line : summary) summary_ << QString::fromStdString(line);
    for (const std::string& line : fastSummary) fastSummary_ << QString::fromStdString(line);
    // Starts with the plain summary, which matches the box because it starts unticked.
    summaryLabel_ = MakePlainLabel(this, "SnapshotSummary", summary_.join('\n'));
    layout->addWidget(summaryLabel_);
    layout->addWidget(MakePlainLabel(
        this, "SnapshotHint",
        "On the Spectrum type " + QString::fromStdString(loadCommand) + ", then press Send."));

    fast_ = new QCheckBox("Fast", this);
    fast_->setObjectName("FastLoad");
    fast_->setToolTip(
        "Sends most of the RAM at 57600 baud through Dazov's own receiver, then at 38400 or at "
        "the Interface 1's pace where the Spectrum does not keep up. Its timing is tested on "
        "an emulated line only: real hardware proves it.");
    // Each toggle redraws the summary from the tick's new state.
    connect(fast_, &QCheckBox::toggled, this, &TSnapshotSendDialog::ShowSummary);
    layout->addWidget(fast_);

    auto* buttons = new QDialogButtonBox(this);
    // Send accepts and Cancel rejects, so the result of exec tells them apart.
    buttons->addButton("Send", QDialogButtonBox::AcceptRole)->setObjectName("SendSnapshot");
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("CancelSnapshot");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool TSnapshotSendDialog::Fast() const {
    return fast_->isChecked();
}

void TSnapshotSendDialog::ShowSummary() {
    // The lines are joined with newlines into the one wrapping label.
    summaryLabel_->setText((Fast() ? fastSummary_ : summary_).join('\n'));
}
