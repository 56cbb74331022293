#include "unit1a.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

#include "application_title.h"
#include "basic_program_block.h"
#include "basic_send_dialog.h"
#include "block_header_check.h"
#include "block_send.h"
#include "cartridge_transfer.h"
#include "error_box.h"
#include "file_kinds.h"
#include "log_list.h"
#include "machine_snapshot.h"
#include "port_rules.h"
#include "receive.h"
#include "screen_in_file.h"
#include "screen_preview.h"
#include "send.h"
#include "send_progress_dialog.h"
#include "snapshot_load_send.h"
#include "snapshot_send.h"
#include "snapshot_send_dialog.h"
#include "standard_conversions.h"
#include "tape_block_dialog.h"
#include "tape_reader.h"
#include "tape_rows.h"
#include "tape_send.h"

namespace {

constexpr char kNoPortWarning[] =
    "Warning: No serial ports are installed on your system.\n"
    "Dazov will continue, but may not work correctly.";
constexpr char kWaitingForSave[] = "Waiting for the Spectrum to SAVE *\"b\" (Esc stops waiting)";
constexpr char kCloseDuringTransfer[] =
    "A transfer with the Spectrum is running.\nCancel it and close the window?";

QString FileNameOf(const std::string& path) {
    return QFileInfo(QString::fromLocal8Bit(path.c_str())).fileName();
}

}  // namespace

template <typename Handler>
void TFormMain::Handle(Handler&& handler) {
    RunHandler(boxes_, this, std::forward<Handler>(handler));
}

TFormMain::TFormMain(TTransferState& state, ISerialLink& link, TPortLister listPorts,
                     TConversions conversions, IClock& clock, IFileDialogs& dialogs,
                     IMessageBoxes& boxes, QWidget* parent)
    : QWidget(parent),
      state_(state),
      link_(link),
      dialogs_(dialogs),
      boxes_(boxes),
      log_(view_, clock),
      conversions_(conversions),
      context_{state, log_, link, std::move(conversions)} {
    CreateControls(std::move(listPorts));
    ConnectEvents();
    // Key preview: the window sees every key released in it before the focused control.
    qApp->installEventFilter(this);
    Handle([this] { FormCreate(); });
}

TFormMain::~TFormMain() {
    // The port belongs to the transfers' thread: it is closed there, after the transfer
    // that may still run has stopped.
    if (cancel_) cancel_->Cancel();
    runner_.RunAndWait([this] { link_.Close(); });
}

void TFormMain::ConnectEvents() {
    connect(CmdGetFile, &QToolButton::clicked, this,
            [this] { Handle([this] { CmdGetFileClick(); }); });
    connect(CmdPutFile, &QToolButton::clicked, this,
            [this] { Handle([this] { CmdPutFileClick(); }); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { Handle([this] { CmdExitClick(); }); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        Handle([this, item] { ListBox1DblClick(ListBox1->row(item)); });
    });
    // Only a choice of the user's counts as a change, not the defaults set at start-up.
    for (QComboBox* selector : {CmbSpeed, CmbBufferSize}) {
        connect(selector, &QComboBox::activated, this,
                [this] { Handle([this] { ComboBox1Change(); }); });
    }
}

void TFormMain::FormCreate() {
    state_.receiving = false;
    state_.sending = false;
    if (CmbComPort->count() == 0) {
        // Shown before the window, centred on the screen.
        boxes_.ShowError(nullptr, "Error", kNoPortWarning);
    } else {
        CmbComPort->setCurrentIndex(0);
    }
    CmbSpeed->setCurrentIndex(CmbSpeed->findText("9600"));
    CmbBufferSize->setCurrentIndex(CmbBufferSize->findText("8192"));
}

TLineSettings TFormMain::LineSettings() const {
    TLineSettings settings;
    settings.portName = CmbComPort->currentText().toStdString();
    settings.baudRate = CmbSpeed->currentText().toInt();
    settings.bufferSize = CmbBufferSize->currentText().toInt();
    return settings;
}

void TFormMain::CmdGetFileClick() {
    if (TransferRunning()) {
        // Pressed again while the Spectrum has sent nothing yet, it stops waiting.
        if (running_ == TRunning::Receive) cancel_->StopWaiting();
        return;
    }
    const std::optional<std::string> path = dialogs_.AskSaveFileName(this);
    if (!path) return;
    // A tape image may instead gather the block: it is received beside it, then added.
    std::string receiveInto = *path;
    std::string shownAs;
    context_.conversions = conversions_;
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(*path, error))) {
        const bool tape = IsTapeSaveFormat(SaveFormatOf(*path));
        const QString name = QFileInfo(QFile::decodeName(path->c_str())).fileName();
        const TReplaceAnswer answer = boxes_.AskReplace(
            this, "Save Zx Spectrum File as...",
            tape ? QString("%1 already exists.\nReplace it, or add the block to the tape's own "
                           "blocks?")
                       .arg(name)
                 : QString("%1 already exists.\nDo you want to replace it?").arg(name),
            tape);
        if (answer == TReplaceAnswer::Cancel) return;
        if (answer == TReplaceAnswer::AddToIt) {
            const int block = FreeBlockNumberBeside(*path);
            receiveInto = StepFileBeside(*path, block);
            shownAs = *path + " (block " + std::to_string(block) + ")";
            context_.conversions = AddingToTapeImage(*path, block, false);
        }
    }
    ListBox1->setFocus();
    if (IsCartridgeImagePath(*path)) return GetCartridge(*path);
    const TLineSettings settings = LineSettings();
    RunTransfer(TRunning::Receive, [this, settings, receiveInto, shownAs](TCancelToken& cancel) {
        StartReceive(context_, settings, receiveInto, shownAs);
        log_.LogMessage(kWaitingForSave, true);
        const TReceiveOutcome outcome =
            ReceiveBlock(context_, static_cast<std::size_t>(settings.bufferSize), cancel);
        // The window is closing: what came stays on disk.
        if (outcome.end == TReceiveEnd::Stopped) AbortReceive(context_, "Get File stopped");
    });
}

// A whole cartridge is read through a reader sent to the Spectrum, in batches over minutes:
// the window stays live and the read can be cancelled, keeping what came as a partial image.
void TFormMain::GetCartridge(const std::string& path) {
    const std::optional<int> drive = dialogs_.AskCartridgeDrive(this);
    if (!drive) return;
    const QString text = tr("Reading the cartridge in microdrive %1 into %2.\n"
                            "The progress bar shows the sectors read cleanly of those seen.")
                             .arg(*drive)
                             .arg(FileNameOf(path));
    const TLineSettings settings = LineSettings();
    RunLiveSend(tr("Reading a cartridge"), text,
                [this, settings, drive = *drive, path](TCancelToken& cancel) {
                    const TCartridgeOutcome outcome =
                        ReadCartridge(context_, settings, drive, path, cancel, kReaderSilence);
                    for (const std::string& line : CartridgeReport(outcome)) {
                        log_.LogMessage(line, true);
                    }
                });
}

void TFormMain::CmdPutFileClick() {
    if (TransferRunning()) return;
    const std::optional<std::string> path = dialogs_.AskOpenFileName(this);
    if (!path) return;
    ListBox1->setFocus();
    if (IsCartridgeImagePath(*path)) {
        throw TransferError(
            "A cartridge image cannot be sent; make a tape of its files first "
            "(dazov-cli convert NAME.mdr NAME.tzx)");
    }
    if (IsTapeImagePath(*path)) return PutTape(*path);
    if (IsMachineSnapshotPath(*path)) return PutMachineSnapshot(*path);
    if (IsBasicTextPath(*path)) return PutBasicText(*path);
    if (!SendWithoutBlockHeaderAgreed(*path)) return;
    const bool autoload = ChkAutoLoader->isChecked();
    const QString text = tr("Sending %1 to the Spectrum.").arg(FileNameOf(*path));
    RunLiveSend(tr("Sending"), text,
                [this, settings = LineSettings(), path = *path, autoload](TCancelToken& cancel) {
                    SendFile(context_, settings, path, autoload, cancel);
                });
}

// A file that LOAD *"b" cannot load may still be meant for a program of the user's own
// that reads the "b" channel, so it goes only when the user says so.
bool TFormMain::SendWithoutBlockHeaderAgreed(const std::string& path) {
    const std::string fault = BlockHeaderFault(path);
    if (fault.empty()) return true;
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string question = NoBlockHeaderText(name, fault) + ".\nSend it anyway?";
    return boxes_.AskYesNo(this, kApplicationTitle, QString::fromStdString(question),
                           TDefaultAnswer::No);
}

// A program written as text is made into the program first, so text that is not one is
// refused before the dialog.
void TFormMain::PutBasicText(const std::string& path) {
    const TBasicProgram program = ReadBasicTextFile(path);
    TBasicSendDialog dialog(this, path, ProgramSizeText(program));
    if (dialog.exec() != QDialog::Accepted) return;
    const std::vector<TOutgoingBlock> blocks = {ProgramBlock(program, dialog.Autostart())};
    const std::vector<std::string> notes = {"The program " + dialog.Name() + ", " +
                                            std::to_string(program.bytes.size()) + " bytes"};
    const QString text = tr("Sending %1 to the Spectrum.").arg(FileNameOf(path));
    // The job runs on the transfers' thread after this returns: it keeps its own copies.
    RunLiveSend(tr("Sending"), text,
                [this, settings = LineSettings(), path, notes, blocks](TCancelToken& cancel) {
                    SendBlocks(context_, settings, path, notes, blocks, cancel);
                });
}

// A tape goes block by block as the Spectrum's loader asks for them.
void TFormMain::PutTape(const std::string& path) {
    const TTapeImage tape = ReadTapeImage(path);
    const std::vector<TTapeRow> rows = TapeRows(tape);
    TTapeBlockDialog blocks(this, path, tape.notes, rows);
    if (blocks.exec() != QDialog::Accepted) return;
    const TTapeSendChoice choice = blocks.Choice();
    const QString text = tr("Sending %1 to the Spectrum.\n"
                            "The activity log shows each block as it goes.")
                             .arg(FileNameOf(path));
    RunLiveSend(tr("Sending"), text,
                [this, settings = LineSettings(), path, rows, choice](TCancelToken& cancel) {
                    const TTapeSendPlan plan = PlanTapeSend(rows, choice);
                    SendBlocks(context_, settings, path, plan.notes, plan.blocks, cancel);
                });
}

// A machine snapshot is shown with its screen and summary before it goes; its load takes
// seconds to minutes, so it runs live as a tape does.
void TFormMain::PutMachineSnapshot(const std::string& path) {
    const TMachineSnapshot snapshot = ReadMachineSnapshot(path);
    const TSnapshotLoad romPaceLoad = PlanSnapshotLoad(snapshot, false);
    const TSnapshotLoad fastLoad = PlanSnapshotLoad(snapshot, true);
    const int baud = LineSettings().baudRate;
    const std::vector<std::string> romPaceSummary = SnapshotSummary(snapshot, romPaceLoad, baud);
    const std::vector<std::string> fastSummary = SnapshotSummary(snapshot, fastLoad, baud);
    TSnapshotSendDialog dialog(this, path, snapshot.DisplayedScreen(), romPaceSummary, fastSummary,
                               SnapshotLoadCommand(baud));
    if (dialog.exec() != QDialog::Accepted) return;
    const bool fast = dialog.Fast();
    const TSnapshotLoad& load = fast ? fastLoad : romPaceLoad;
    const std::vector<std::string>& summary = fast ? fastSummary : romPaceSummary;
    const TLineSettings settings = LineSettings();
    const QString text = tr("Sending %1 to the Spectrum.\n"
                            "The activity log shows the bootstrap, the loader and its data.")
                             .arg(FileNameOf(path));
    RunLiveSend(tr("Sending"), text, [this, settings, path, summary, load](TCancelToken& cancel) {
        SendSnapshotLoad(context_, settings, path, summary, load, cancel);
    });
}

void TFormMain::RunTransfer(TRunning kind, TJob job) {
    running_ = kind;
    closeAfterTransfer_ = false;
    cancel_ = std::make_shared<TCancelToken>();
    CmdGetFile->setEnabled(false);
    CmdPutFile->setEnabled(false);
    runner_.Start([job = std::move(job), cancel = cancel_] { job(*cancel); },
                  [this](const std::exception_ptr& error) { EndTransfer(error); });
}

void TFormMain::RunLiveSend(const QString& title, const QString& text, TJob send) {
    RunTransfer(TRunning::Send, std::move(send));
    progress_ = new TSendProgressDialog(this, title, text, *cancel_);
    progress_->show();
}

void TFormMain::EndTransfer(const std::exception_ptr& error) {
    delete progress_;
    running_ = TRunning::Nothing;
    cancel_.reset();
    CmdGetFile->setEnabled(true);
    CmdPutFile->setEnabled(true);
    if (error) Handle([&error] { std::rethrow_exception(error); });
    emit TransferEnded();
    // The user asked to close while the transfer ran; it has ended now.
    if (closeAfterTransfer_) close();
}

void TFormMain::CmdExitClick() {
    close();
}

void TFormMain::ComboBox1Change() {
    if (TransferRunning()) return;
    runner_.RunAndWait([this] { ClosePortIfIdle(state_, link_); });
}

void TFormMain::FormKeyUp(int key) {
    switch (key) {
        case Qt::Key_F2:
            CmdGetFileClick();
            break;
        case Qt::Key_F3:
            CmdPutFileClick();
            break;
        case Qt::Key_F12:
            CmdExitClick();
            break;
        case Qt::Key_Escape:
            if (running_ == TRunning::Receive) cancel_->StopWaiting();
            break;
        default:
            break;
    }
}

void TFormMain::ListBox1DblClick(int row) {
    // A preview must never take time from a send.
    if (running_ == TRunning::Send || row < 0 || row >= ListBox1->count()) return;
    const std::string path = LogLineMessage(ListBox1->item(row)->text().toStdString());
    std::optional<std::vector<std::uint8_t>> screen = FindScreenInFile(path);
    if (!screen) return;
    auto* preview = new TScreenPreview(std::move(*screen), path, dialogs_, boxes_, this);
    preview->show();
}

void TFormMain::FormClose() {
    runner_.RunAndWait([this] { ClosePortIfIdle(state_, link_); });
}

void TFormMain::closeEvent(QCloseEvent* event) {
    if (TransferRunning()) {
        // The window closes once the transfer has ended.
        event->ignore();
        if (boxes_.AskYesNo(this, kApplicationTitle, kCloseDuringTransfer, TDefaultAnswer::Yes)) {
            closeAfterTransfer_ = true;
            cancel_->Cancel();
        }
        return;
    }
    Handle([this] { FormClose(); });
    // The main window always closes, ending the program, whether or not a transfer is open.
    event->accept();
}

// A key released in a control of this window (or in a list that one of its selectors has
// opened), seen at its first delivery: Qt hands an unused key on to the parents as well.
bool TFormMain::IsKeyForForm(QObject* receiver) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (widget == nullptr) return false;
    QWidget* focus = widget->window()->focusWidget();
    if (widget != (focus != nullptr ? focus : widget->window())) return false;
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w == this) return true;
        if (w->isWindow() && w->windowType() != Qt::Popup) return false;
    }
    return false;
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease && IsKeyForForm(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) Handle([this, key] { FormKeyUp(key->key()); });
    }
    // The key is never consumed: the focused control still receives it.
    return QWidget::eventFilter(watched, event);
}

void TFormMain::AppendLogLine(const std::string& line, bool select) {
    ListBox1->AppendLine(QString::fromStdString(line), select);
}

void TFormMain::ShowProgress(int maximum, int position) {
    noDataLength_ = maximum <= 0;
    if (noDataLength_) {
        // A range of 0..0 would make Qt draw an endless busy bar.
        ProgressBar1->setRange(0, 1);
        return;
    }
    ProgressBar1->setRange(0, maximum);
    ProgressBar1->setValue(position);
}

void TFormMain::ShowPercent(const std::string& text) {
    if (noDataLength_) ProgressBar1->setValue(text == "0%" ? 0 : 1);
    LblPerCent->setText(QString::fromStdString(text));
    LblPerCent->adjustSize();
}

void TFormMain::RepaintPendingNow() {
    // Only the paint requests already posted for this window; no other event is handled,
    // so a receive event cannot run in the middle of a send.
    QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
}
