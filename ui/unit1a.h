#pragma once

#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "activity_log.h"
#include "cancel_token.h"
#include "clock.h"
#include "conversions.h"
#include "file_dialogs.h"
#include "message_boxes.h"
#include "port_selector.h"
#include "serial_link.h"
#include "transfer_context.h"
#include "transfer_runner.h"
#include "transfer_state.h"
#include "transfer_view.h"
#include "window_thread_view.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class TBevel;
class TLogList;
class TSendProgressDialog;

// The program's one window, FormMain: the link selectors, Get File and Put File, the
// activity log with its progress display, and the instructions for the Spectrum user.
// Its collaborators come from outside, so the window runs on a real port as well as on a
// test's stand-ins. Every transfer runs on the transfers' thread (TTransferRunner), which
// alone touches the port and the transfer state while it runs; the window stays live, with
// Get File and Put File greyed until the transfer has ended. The controls carry their designed
// names as object names. A double-click on a log line naming a screen opens a preview window beside
// it.
class TFormMain : public QWidget, public ITransferView {
    Q_OBJECT
  public:
    TFormMain(TTransferState& state, ISerialLink& link, TPortLister listPorts,
              TConversions conversions, IClock& clock, IFileDialogs& dialogs, IMessageBoxes& boxes,
              QWidget* parent = nullptr);
    ~TFormMain() override;

    // The event handlers. Called directly they may throw, as handlers do; Qt's events reach
    // them through the error box (see RunHandler).
    void CmdGetFileClick();
    void CmdPutFileClick();
    void CmdExitClick();
    void ComboBox1Change();
    void FormKeyUp(int key);
    // A log line that names a file holding a screen opens a window with the picture.
    void ListBox1DblClick(int row);

    // The activity log and progress display, as the transfers drive them.
    void AppendLogLine(const std::string& line, bool select) override;
    void ShowProgress(int maximum, int position) override;
    void ShowPercent(const std::string& text) override;
    void RepaintPendingNow() override;

    // Whether a transfer runs; TransferEnded is raised once it has ended and the window
    // has shown how.
    bool TransferRunning() const { return running_ != TRunning::Nothing; }

  signals:
    void TransferEnded();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateControls(TPortLister listPorts);
    void ConnectEvents();
    void FormCreate();
    void FormClose();
    TLineSettings LineSettings() const;
    void PutTape(const std::string& path);
    void PutMachineSnapshot(const std::string& path);
    void PutBasicText(const std::string& path);
    void GetCartridge(const std::string& path);
    bool SendWithoutBlockHeaderAgreed(const std::string& path);
    enum class TRunning { Nothing, Receive, Send };
    using TJob = std::function<void(TCancelToken& cancel)>;
    // Starts a transfer on the transfers' thread, greying Get File and Put File until it
    // has ended.
    void RunTransfer(TRunning kind, TJob job);
    // A send or a cartridge read, beside a small window with the title and the text given
    // and a Cancel button: a 48 KB file takes about a minute at 9600 baud, a tape's loader
    // may pause for minutes, a cartridge takes minutes to read.
    void RunLiveSend(const QString& title, const QString& text, TJob send);
    void EndTransfer(const std::exception_ptr& error);
    bool IsKeyForForm(QObject* receiver) const;
    template <typename Handler>
    void Handle(Handler&& handler);

    TTransferState& state_;
    ISerialLink& link_;
    IFileDialogs& dialogs_;
    IMessageBoxes& boxes_;
    TWindowThreadView view_{*this, *this};
    TActivityLog log_;
    // What a receive makes; a Get File that adds to a tape image uses its own for once.
    const TConversions conversions_;
    TTransferContext context_;
    TTransferRunner runner_;
    TRunning running_ = TRunning::Nothing;
    // The running transfer's; made anew for each.
    std::shared_ptr<TCancelToken> cancel_;
    QPointer<TSendProgressDialog> progress_;
    // The user asked to close while a transfer ran; the window closes once it has ended.
    bool closeAfterTransfer_ = false;
    // A transfer without data has no range to show; the bar is then full or empty as the
    // percentage says.
    bool noDataLength_ = false;

    QLabel* Label1 = nullptr;
    TPortSelector* CmbComPort = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* CmbSpeed = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* CmbBufferSize = nullptr;
    TLogList* ListBox1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* LblPerCent = nullptr;
    QToolButton* CmdGetFile = nullptr;
    QToolButton* CmdPutFile = nullptr;
    QCheckBox* ChkAutoLoader = nullptr;
    QPushButton* CmdExit = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label5 = nullptr;
    TBevel* Bevel1 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
};
