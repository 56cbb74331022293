// Get File and Put File through the window: the selectors read at the start, the log and
// the progress display, the refusals while a transfer is open, the rules for closing the
// port, and errors ending in the error box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <thread>

#include "application_title.h"
#include "form_fixture.h"
#include "send.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;

// The exact log line a Get File adds once the port is open and it starts waiting; several tests
// compare the whole log, so any change to this wording in the window must be copied here.
constexpr char kWaiting[] = "Waiting for the Spectrum to SAVE *\"b\" (Esc stops waiting)";

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
  public:
    // The counter installs itself as an event filter when built and removes itself when destroyed,
    // so the widget must outlive it; the tests declare counters as locals, which are destroyed
    // before the fixture's form.
    explicit TPaintCounter(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~TPaintCounter() override { widget_->removeEventFilter(this); }
    // Only paint events are counted, and returning false lets every event, paints included, reach
    // the widget as usual, so counting never stops drawing.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;

  private:
    QWidget* widget_;
};

// Members are built in declaration order: the counter, then the temporary directory, then the form
// fixture, which needs both. In reverse, the directory is removed only after the form is gone.
class FormTransfersTest : public ::testing::Test {
  protected:
    // The fixture lists two ports and puts in conversions whose screen hook only counts. It shows
    // the window as the active one so that clicks and keyboard focus reach it.
    FormTransfersTest() : f({"ttyUSB0", "ttyUSB1"}, CountingConversions()) { f.ShowActive(); }

    // Only the screen conversion is set. Its lambda captures this and bumps screenConversions,
    // which is already initialised because it is declared before f.
    TConversions CountingConversions() {
        TConversions conversions;
        conversions.screen = [this](const std::string&, TSaveFormat) { ++screenConversions; };
        return conversions;
    }

    // The button is found by its object name and clicked with the left mouse button; the refusal
    // tests click greyed buttons this way and then check that nothing started.
    void Click(const char* button) { QTest::mouseClick(f.Find<QWidget>(button), Qt::LeftButton); }

    // Chooses an item as the user does, with the keyboard on the selector.
    void Choose(const char* selector, const QString& item) {
        auto* combo = f.Find<QComboBox>(selector);
        combo->setFocus();
        while (combo->currentText() != item) {
            const int before = combo->currentIndex();
            QTest::keyClick(combo, combo->findText(item) > before ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(combo->currentIndex(), before);
        }
    }

    // The save dialog's answer is queued before the click, and events are settled before the
    // check. A failed ASSERT returns only from this helper; the test itself goes on.
    void StartGetFile(const std::string& name) {
        f.dialogs.saveAnswers.push_back(dir.Path(name));
        Click("CmdGetFile");
        f.Settle();
        ASSERT_TRUE(f.state.receiving);
    }

    // Clicks Put File and waits for the send it starts, if any, to end.
    void PutFile() {
        Click("CmdPutFile");
        f.WaitForTransferEnd();
    }

    // Passes the bytes to the fixture, which delivers them in pieces of at most chunk bytes.
    void Receive(const std::vector<std::uint8_t>& stream, std::size_t chunk) {
        f.Receive(stream, chunk);
    }

    bool Enabled(const char* button) const { return f.Find<QWidget>(button)->isEnabled(); }

    // Counts the calls to the screen conversion made by the window.
    int screenConversions = 0;
    TTempDir dir;
    TFormFixture f;
};

// A block that announces no data still ends with the bar full. With minimum equal to maximum, a Qt
// bar shows as a busy indicator, so the test also needs a real range. The next Get File must reset
// both the label and the bar to zero.
TEST_F(FormTransfersTest, ABlockWithoutDataFillsTheBarAndTheNextStartEmptiesIt) {
    auto* bar = f.Find<QProgressBar>("ProgressBar1");
    StartGetFile("empty.snp");
    Receive(CodeStream(32768, 0), 1000);
    EXPECT_FALSE(f.state.receiving);
    EXPECT_EQ(f.Percent(), "100%");
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(bar->maximum(), bar->minimum()) << "no endless busy bar";

    StartGetFile("next.snp");
    EXPECT_EQ(f.Percent(), "0%");
    EXPECT_EQ(bar->value(), 0);
}

// Each selector is changed by keys before the start, to show that Get File reads the settings the
// link is opened with at that moment.
TEST_F(FormTransfersTest, GetFileReadsTheSelectorsReceivesTheBlockAndReportsIt) {
    Choose("CmbComPort", "ttyUSB1");
    Choose("CmbSpeed", "19200");
    Choose("CmbBufferSize", "4096");
    const std::string path = dir.Path("screen.snp");
    StartGetFile("screen.snp");

    EXPECT_EQ(f.dialogs.saveAsked, 1);
    EXPECT_TRUE(f.link.open);
    EXPECT_EQ(f.link.settings.portName, "ttyUSB1");
    EXPECT_EQ(f.link.settings.baudRate, 19200);
    EXPECT_EQ(f.link.settings.bufferSize, 4096);
    EXPECT_EQ(QApplication::focusWidget(), f.Find<QWidget>("ListBox1"));
    EXPECT_EQ(f.LogMessages(), std::vector<std::string>({path, "Initializing ttyUSB1", kWaiting}));

    const Bytes stream = CodeStream(16384, 6912);
    // The 9 header bytes plus 3456 data bytes are half of the 6912 announced, so the label reads
    // 50% and the bar reads 3456 of 6912.
    Receive({stream.begin(), stream.begin() + 9 + 3456}, 1000);
    EXPECT_EQ(f.Percent(), "50%");
    EXPECT_EQ(f.Find<QProgressBar>("ProgressBar1")->maximum(), 6912);
    EXPECT_EQ(f.Find<QProgressBar>("ProgressBar1")->value(), 3456);
    Receive({stream.begin() + 9 + 3456, stream.end()}, 1000);

    EXPECT_FALSE(f.state.receiving);
    EXPECT_EQ(ReadBytes(path), stream);
    EXPECT_EQ(f.Percent(), "100%");
    EXPECT_EQ(f.Find<QProgressBar>("ProgressBar1")->value(), 6912);
    EXPECT_EQ(screenConversions, 1);
    EXPECT_EQ(f.LogMessages(), std::vector<std::string>(
                                   {path, "Initializing ttyUSB1", kWaiting, "Block Type      : 3",
                                    "Start Address   : 16384", "Number of Bytes : 6912",
                                    "Parameter 1     : 65535", "Parameter 2     : 65535",
                                    "Starting Transfer (Get)", "Transfer completed (0.00Kb/sec)",
                                    "Converting to SCR", "Conversion completed"}));
    // The first log row carries the fixture clock's time ahead of the message, and the message is
    // the chosen path.
    EXPECT_EQ(f.LogLines().front(), QString::fromStdString("16/12/2026, 10:20:30 - " + path));
    const auto* list = f.Find<QListWidget>("ListBox1");
    // After each append the newest row is the selected one, which keeps the end of the log in
    // view.
    EXPECT_EQ(list->currentRow(), list->count() - 1) << "the last line is the selected one";
    EXPECT_TRUE(f.link.open) << "a completed receive leaves the port open";
}

// Both dialogs are answered with nullopt, the cancel answer. Each dialog is asked once, but no log
// line, port open or transfer direction follows.
TEST_F(FormTransfersTest, CancellingTheDialogStartsNothing) {
    f.dialogs.saveAnswers.push_back(std::nullopt);
    f.dialogs.openAnswers.push_back(std::nullopt);
    Click("CmdGetFile");
    PutFile();
    EXPECT_EQ(f.dialogs.saveAsked, 1);
    EXPECT_EQ(f.dialogs.openAsked, 1);
    EXPECT_TRUE(f.LogLines().empty());
    EXPECT_EQ(f.link.opens, 0);
    EXPECT_EQ(f.state.direction, 0);
}

TEST_F(FormTransfersTest, WhileReceivingGetFileAndPutFileAreRefusedByButtonAndKey) {
    StartGetFile("wait.snp");
    // A single byte arrives, so the receive is no longer waiting. From here on Esc is also
    // ignored, and the receive stays running.
    Receive({3}, 1);
    EXPECT_FALSE(Enabled("CmdGetFile")) << "greyed while a transfer runs";
    EXPECT_FALSE(Enabled("CmdPutFile"));
    Click("CmdGetFile");
    f.form->FormKeyUp(Qt::Key_Escape);
    Click("CmdPutFile");
    f.form->FormKeyUp(Qt::Key_F2);
    f.form->FormKeyUp(Qt::Key_F3);
    f.Settle();
    // The only save question is the one StartGetFile asked; none of the refused presses asked for
    // a file.
    EXPECT_EQ(f.dialogs.saveAsked, 1);
    EXPECT_EQ(f.dialogs.openAsked, 0);
    EXPECT_TRUE(f.state.receiving);
    EXPECT_EQ(f.link.opens, 1);
}

// Until the Spectrum sends its first byte, Esc or Get File again (F2: the button is greyed)
// stops the wait.
TEST_F(FormTransfersTest, EscOrGetFileAgainStopsAGetFileThatWaits) {
    // An existing file with known contents shows that a stopped wait leaves a file it did not
    // create untouched.
    const std::string older = dir.Path("older.snp");
    WriteBytes(older, {1, 2, 3});
    // Each way of stopping is tried on a new name and on the existing one. Only the new file must
    // be gone afterwards, and the old one must keep its three bytes.
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Esc" : "Get File");
        for (const char* name : {"new.snp", "older.snp"}) {
            StartGetFile(name);
            f.form->FormKeyUp(byKey ? Qt::Key_Escape : Qt::Key_F2);
            f.WaitForTransferEnd();
            EXPECT_TRUE(Enabled("CmdGetFile"));
            EXPECT_FALSE(f.state.receiving);
            EXPECT_FALSE(f.link.open);
            EXPECT_EQ(f.LogMessages().back(), "Get File stopped");
        }
        EXPECT_FALSE(std::filesystem::exists(dir.Path("new.snp")));
        EXPECT_EQ(ReadBytes(older), (Bytes{1, 2, 3}));
    }
    // 4 comes from 2 ways of stopping times 2 files, each asked by StartGetFile; the stopping
    // press asks no further question.
    EXPECT_EQ(f.dialogs.saveAsked, 4) << "a press that stops asks for no file";
}

TEST_F(FormTransfersTest, WhileSendingEveryTransferStartAndPortCloseIsRefused) {
    const std::string path = dir.Path("code.snp");
    WriteBytes(path, CodeStream(32768, 20));
    f.dialogs.openAnswers.push_back(path);
    // The send holds at its first byte while the user acts in the window.
    TWriteHold hold(f.link);
    Click("CmdPutFile");
    ASSERT_TRUE(hold.WaitUntilHeld());
    EXPECT_FALSE(Enabled("CmdGetFile"));
    EXPECT_FALSE(Enabled("CmdPutFile"));
    // The click handlers are called directly, so the greyed buttons cannot hide whether the
    // handlers refuse on their own.
    f.form->CmdGetFileClick();
    f.form->CmdPutFileClick();
    f.form->ComboBox1Change();
    // The port state is recorded before and after the close, so one result shows that neither
    // ComboBox1Change nor the refused close shut the port mid-send.
    std::vector<bool> portOpen;
    portOpen.push_back(f.link.open);
    f.form->close();
    portOpen.push_back(f.link.open);
    EXPECT_TRUE(f.form->isVisible()) << "the close was answered No";
    hold.Release();
    f.WaitForTransferEnd();
    EXPECT_EQ(f.dialogs.saveAsked, 0);
    EXPECT_EQ(f.dialogs.openAsked, 1);
    EXPECT_EQ(portOpen, std::vector<bool>({true, true}));
    EXPECT_EQ(f.link.written, CodeStream(32768, 20)) << "the send went on to its end";
    EXPECT_FALSE(f.link.open) << "and closed the port itself";
}

// A receive first leaves the port open and idle, which is the case where a settings change must
// close it.
TEST_F(FormTransfersTest, ASpeedOrBufferChangeClosesAnIdlePortForTheNextTransfer) {
    StartGetFile("first.snp");
    Receive(CodeStream(32768, 4), 100);
    ASSERT_TRUE(f.link.open);

    Choose("CmbComPort", "ttyUSB1");
    EXPECT_TRUE(f.link.open) << "the port selector has no change event";
    Choose("CmbSpeed", "2400");
    EXPECT_FALSE(f.link.open);

    StartGetFile("second.snp");
    EXPECT_EQ(f.link.settings.baudRate, 2400);
    EXPECT_EQ(f.LogMessages().back(), kWaiting);
    Choose("CmbBufferSize", "1024");
    EXPECT_TRUE(f.link.open) << "refused while receiving";
    // Once this receive completes, the port is idle again, so the following buffer change closes
    // it.
    Receive(CodeStream(32768, 4), 100);
    Choose("CmbBufferSize", "512");
    EXPECT_FALSE(f.link.open);
}

// A close during a receive asks as during a send; Yes stops the receive, keeping what came,
// and the window closes once it has stopped.
TEST_F(FormTransfersTest, ClosingTheWindowAsksDuringAReceiveAndClosesTheIdlePort) {
    const std::string path = dir.Path("block.snp");
    StartGetFile("block.snp");
    const Bytes stream = CodeStream(32768, 100);
    // Twenty bytes arrive: the 9-byte header and 11 data bytes. This is what the file must still
    // hold after the receive is cancelled.
    Receive({stream.begin(), stream.begin() + 20}, 20);
    f.boxes.answers = {false};
    f.form->close();
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].kind, "question");
    EXPECT_EQ(f.boxes.shown[0].text,
              "A transfer with the Spectrum is running.\nCancel it and close the window?");
    // The answer No must leave the window, the receive and the port as they were.
    f.Settle();
    EXPECT_TRUE(f.form->isVisible());
    EXPECT_TRUE(f.state.receiving);
    EXPECT_TRUE(f.link.open);

    f.boxes.answers = {true};
    f.form->close();
    f.WaitForTransferEnd();
    EXPECT_FALSE(f.form->isVisible());
    EXPECT_FALSE(f.state.receiving);
    EXPECT_EQ(ReadBytes(path), Bytes(stream.begin(), stream.begin() + 20));
    EXPECT_FALSE(f.link.open);

    // The window is shown again to check that Exit on an idle, open port hides the window and
    // closes the port.
    f.form->show();
    StartGetFile("idle.snp");
    Receive(CodeStream(32768, 4), 100);
    EXPECT_TRUE(f.link.open);
    Click("CmdExit");
    EXPECT_FALSE(f.form->isVisible());
    EXPECT_FALSE(f.link.open);
}

TEST_F(FormTransfersTest, PutFileSendsAScreenWithTheLoaderAheadAndReportsIt) {
    const std::string path = dir.Path("pic.scr");
    Bytes screen(6912);
    // The bytes cycle through 0 to 250, so any byte lost, repeated or moved breaks the comparison
    // with what was written.
    for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>(i % 251);
    WriteBytes(path, screen);
    f.dialogs.openAnswers.push_back(path);
    Click("ChkAutoLoader");
    ASSERT_TRUE(f.Find<QCheckBox>("ChkAutoLoader")->isChecked());
    PutFile();

    // The link must receive the loader's bytes, then a nine-byte header, then the screen, in that
    // order.
    EXPECT_EQ(f.link.written, Concat({Bytes(CodeAutoloader.begin(), CodeAutoloader.end()),
                                      {0x03, 0x00, 0x1B, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF},
                                      screen}));
    EXPECT_FALSE(f.link.open);
    EXPECT_FALSE(f.state.sending);
    EXPECT_EQ(f.Percent(), "100%");
    EXPECT_EQ(f.Find<QProgressBar>("ProgressBar1")->maximum(), 6912);
    const std::vector<std::string> messages = f.LogMessages();
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0], path);
    EXPECT_EQ(messages[1], "Initializing ttyUSB0");
    EXPECT_EQ(messages[2], "CODE AutoLoader: sending 10 LOAD *\"b\"CODE ahead of the code");
    EXPECT_EQ(messages[8], "Starting Transfer (Put)");
    EXPECT_EQ(messages.back(), "Transfer completed (0.00Kb/sec)");
}

// A file LOAD *"b" cannot load goes only when the user says so; No is the default.
TEST_F(FormTransfersTest, PutFileAsksBeforeSendingAFileWithoutABlockHeader) {
    const std::string path = dir.Path("notes.txt");
    const Bytes text = TextBytes("Not a Spectrum block at all");
    WriteBytes(path, text);
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "Yes" : "No");
        f.boxes.shown.clear();
        f.boxes.answers = {answer};
        f.dialogs.openAnswers.push_back(path);
        PutFile();
        ASSERT_EQ(f.boxes.shown.size(), 1u);
        EXPECT_EQ(f.boxes.shown[0].kind, "question");
        EXPECT_EQ(f.boxes.shown[0].ready, TDefaultAnswer::No);
        EXPECT_EQ(f.boxes.shown[0].text.toStdString(),
                  "notes.txt does not start with a block header: type 78, 29807 bytes "
                  "announced, 18 follow; LOAD *\"b\" will not load it.\nSend it anyway?");
        EXPECT_EQ(f.link.written, answer ? text : Bytes{});
        EXPECT_EQ(f.link.opens, answer ? 1 : 0);
    }
}

TEST_F(FormTransfersTest, ASpectrumThatStopsTakingBytesEndsTheSendWithTransferError) {
    const std::string path = dir.Path("long.snp");
    WriteBytes(path, CodeStream(32768, 500));
    f.dialogs.openAnswers.push_back(path);
    // The link accepts only 100 bytes. The message's 509 is the 9 header bytes plus 500 data bytes
    // of this block.
    f.link.acceptLimit = 100;
    PutFile();
    const std::vector<std::string> messages = f.LogMessages();
    EXPECT_EQ(messages[messages.size() - 2], "Transfer Error");
    EXPECT_EQ(messages.back(),
              "The Spectrum took no byte for 1.1 s after byte 100 of 509 of this block: it stopped "
              "loading, or BREAK was pressed");
    // The reason, wider than the log, is broken over rows instead of running off its side.
    auto* log = f.Find<QListWidget>("ListBox1");
    const int rows = log->count();
    const QRect reason = log->visualItemRect(log->item(rows - 1));
    const QRect heading = log->visualItemRect(log->item(rows - 2));
    // The reason's row is at least twice the height of the heading's and fits the viewport width
    // with no horizontal scroll, which shows its text wraps over rows.
    EXPECT_GE(reason.height(), 2 * heading.height());
    EXPECT_LE(reason.width(), log->viewport()->width());
    EXPECT_EQ(log->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(f.Percent(), "0%");
    EXPECT_FALSE(f.link.open);
    EXPECT_FALSE(f.state.sending);
    EXPECT_TRUE(f.boxes.shown.empty());
}

TEST_F(FormTransfersTest, AFailedStartEndsInTheErrorBoxAndTheProgramGoesOn) {
    struct TCase {
        std::string openError;
        std::string name;
        QString expectedEnd;
    };
    // The first case makes the port fail to open, and its text must end the box. The second opens
    // the port but saves into a directory that does not exist, so the file error from the system
    // ends the box.
    const TCase cases[] = {
        {"Unable to open com port (win error code: 2)", "a.snp",
         "Unable to open com port (win error code: 2)"},
        {"", "missing/b.snp", "No such file or directory."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        f.boxes.shown.clear();
        f.link.openError = c.openError;
        f.dialogs.saveAnswers.push_back(dir.Path(c.name));
        Click("CmdGetFile");
        f.WaitForTransferEnd();
        ASSERT_EQ(f.boxes.shown.size(), 1u);
        const TRecordingBoxes::TBox& box = f.boxes.shown[0];
        EXPECT_EQ(box.kind, "error");
        EXPECT_EQ(box.caption, kApplicationTitle);
        EXPECT_TRUE(box.text.endsWith(c.expectedEnd)) << box.text.toStdString();
        // The box must belong to the window and carry the program's title as its caption.
        EXPECT_EQ(box.parent, f.form.get());
        EXPECT_FALSE(f.state.receiving);
    }
    // After both failures a clean start must still open the port, so a failure leaves no state
    // behind.
    f.link.openError.clear();
    StartGetFile("c.snp");
    EXPECT_TRUE(f.link.open);
}

TEST_F(FormTransfersTest, AWriteTheSystemRefusesEndsTheSendAndShowsTheError) {
    const std::string path = dir.Path("code.snp");
    WriteBytes(path, CodeStream(32768, 20));
    f.dialogs.openAnswers.push_back(path);
    // Every write fails with this text. The box must show it unchanged, and the send must end with
    // the port closed.
    f.link.writeError = "WriteFile function failed (win error code: 5)";
    PutFile();
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text, "WriteFile function failed (win error code: 5)");
    EXPECT_FALSE(f.state.sending);
    EXPECT_FALSE(f.link.open);
    f.link.writeError.clear();
    f.dialogs.openAnswers.push_back(path);
    PutFile();
    EXPECT_EQ(f.link.written, CodeStream(32768, 20)) << "a later send works";
}

TEST_F(FormTransfersTest, APortFailureEndsTheReceiveKeepingWhatArrived) {
    const std::string path = dir.Path("cut.snp");
    StartGetFile("cut.snp");
    const Bytes stream = CodeStream(32768, 100);
    Receive({stream.begin(), stream.begin() + 40}, 40);
    // The read error is set before more bytes are delivered. Those 10 bytes are lost, and the file
    // keeps only the first 40.
    f.link.readError = "The device is gone";
    f.link.Deliver({stream.begin() + 40, stream.begin() + 50});
    f.WaitForTransferEnd();
    EXPECT_FALSE(f.state.receiving);
    EXPECT_EQ(f.LogMessages().back(), "The device is gone");
    EXPECT_EQ(ReadBytes(path), Bytes(stream.begin(), stream.begin() + 40));
    f.link.readError.clear();
    StartGetFile("again.snp");
    EXPECT_TRUE(f.state.receiving) << "a new receive can start";
}

TEST_F(FormTransfersTest, RepaintPendingNowPaintsWhatWaitsAndRunsNoOtherEvent) {
    // Flushing first clears any paints left from setting up the window, so the counters start at
    // zero.
    QApplication::processEvents();
    bool queuedRan = false;
    // A zero-time timer and a queued call are both posted. RepaintPendingNow must run neither, and
    // the later processEvents must run them.
    QTimer::singleShot(0, f.form.get(), [&] { queuedRan = true; });
    QMetaObject::invokeMethod(
        f.form.get(), [&] { queuedRan = true; }, Qt::QueuedConnection);
    TPaintCounter percent(f.Find<QWidget>("LblPerCent"));
    TPaintCounter log(f.Find<QListWidget>("ListBox1")->viewport());
    TPaintCounter picture(f.Find<QWidget>("Image1"));

    // Both changes only schedule a repaint; nothing is painted until RepaintPendingNow, or the
    // event loop, handles it.
    f.form->ShowPercent("42%");
    f.form->AppendLogLine("a line", false);
    EXPECT_EQ(percent.paints, 0);
    f.form->RepaintPendingNow();
    EXPECT_GE(percent.paints, 1);
    EXPECT_GE(log.paints, 1);
    EXPECT_EQ(picture.paints, 0) << "nothing else is repainted";
    EXPECT_FALSE(queuedRan);

    QApplication::processEvents();
    EXPECT_TRUE(queuedRan);
}

// A single file goes as a tape does: the window redraws and takes its events while the
// bytes go, and Cancel in the progress dialog stops the send in the middle of the file.
TEST_F(FormTransfersTest, ASingleFileSendKeepsTheWindowLiveAndCancelStopsItMidFile) {
    const std::string path = dir.Path("code.snp");
    // The file is 9 header bytes plus 2000 data bytes. Each write sleeps, so the send lasts long
    // enough to be cancelled partway.
    const Bytes file = CodeStream(32768, 2000);
    WriteBytes(path, file);
    f.dialogs.openAnswers.push_back(path);
    QApplication::processEvents();
    TPaintCounter percent(f.Find<QWidget>("LblPerCent"));
    bool queuedEventRan = false;
    QMetaObject::invokeMethod(
        f.form.get(), [&] { queuedEventRan = true; }, Qt::QueuedConnection);
    // A line of about 1000 bytes a second.
    f.link.onWrite = [] { std::this_thread::sleep_for(1ms); };
    Click("CmdPutFile");
    // The window is live while the bytes go: its events run and it repaints.
    ASSERT_TRUE(QTest::qWaitFor([&] { return percent.paints > 0; }, 30000));
    EXPECT_TRUE(queuedEventRan);
    EXPECT_TRUE(f.Find<QWidget>("SendProgress")->isVisible());
    QTest::mouseClick(f.Find<QPushButton>("CancelSend"), Qt::LeftButton);
    f.WaitForTransferEnd();
    EXPECT_EQ(f.LogMessages().back(), "Transfer cancelled");
    // Cancel must fall after the header and before the end, and what was written must be an
    // unchanged prefix of the file.
    EXPECT_GT(f.link.written.size(), 9u);
    EXPECT_LT(f.link.written.size(), file.size());
    EXPECT_EQ(
        f.link.written,
        Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(f.link.written.size())));
    // The progress dialog must be destroyed, not merely hidden, once the send ends.
    EXPECT_EQ(f.Find<QWidget>("SendProgress"), nullptr);
    EXPECT_FALSE(f.state.sending);
    EXPECT_FALSE(f.link.open);
}

}  // namespace
