// The whole program but for the person: the window on the real serial link, on a
// pseudo-terminal whose other end the virtual Spectrum plays, with the real conversions.
// The dialogs are answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "byte_streams.h"
#include "fakes.h"
#include "qt_serial_link.h"
#include "send.h"
#include "standard_conversions.h"
#include "tape_block_dialog.h"
#include "tape_builders.h"
#include "temp_dir.h"
#include "transfer_state.h"
#include "ui_fakes.h"
#include "unit1a.h"
#include "virtual_spectrum_process.h"

namespace {

using namespace std::chrono_literals;
// The nine header bytes the loading side must receive between the loader and the screen.
const Bytes kScreenHeader{0x03, 0x00, 0x1B, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF};

// dir is built first because linkPath is made from it. form is built last, from references to the
// state, link, clock, dialogs and boxes declared above it.
class FormVirtualSpectrumTest : public ::testing::Test {
  protected:
    FormVirtualSpectrumTest() {
        for (std::size_t i = 0; i < screen.size(); ++i) {
            // A fixed pattern fills the 6912 bytes, so the screen both tests compare against is
            // the same each run.
            screen[i] = static_cast<std::uint8_t>((i * 13) ^ (i >> 8));
        }
        WriteBytes(dir.Path("pic.scr"), screen);
        form.show();
    }

    // Each row of the log list is reduced by LogLineMessage to its message, then collected in
    // order.
    std::vector<std::string> LogMessages() const {
        std::vector<std::string> messages;
        const auto* list = form.findChild<QListWidget*>("ListBox1");
        for (int row = 0; row < list->count(); ++row) {
            messages.push_back(LogLineMessage(list->item(row)->text().toStdString()));
        }
        return messages;
    }

    QString Percent() const { return form.findChild<QLabel*>("LblPerCent")->text(); }

    TTempDir dir;
    std::string linkPath = dir.Path("ttyVSPEC");
    Bytes screen = Bytes(6912);
    TTransferState state;
    TQtSerialLink link;
    TFixedClock clock;
    TScriptedDialogs dialogs;
    TRecordingBoxes boxes;
    TFormMain form{state,
                   link,
                   [this] {
                       // The port lister names only the pseudo-terminal, so the port selector
                       // starts on it and Get File and Put File open that path.
                       return std::vector<TListedPort>{{linkPath, {linkPath}}};
                   },
                   StandardConversions(),
                   clock,
                   dialogs,
                   boxes};
};

TEST_F(FormVirtualSpectrumTest, GetFileStoresAScreenAsATapeImageWithItsScreenFile) {
    TVirtualSpectrumProcess spectrum({"save", "--link", linkPath, "--screen", dir.Path("pic.scr"),
                                      "--chunk", "500", "--delay", "0.1", "--timeout", "30"});
    // The test clicks only once the process has made the link at linkPath; without that wait,
    // opening the port would fail.
    ASSERT_TRUE(spectrum.WaitForLink(linkPath, 10s)) << spectrum.Err();
    const std::string saved = dir.Path("shot.tap");
    dialogs.saveAnswers.push_back(saved);
    QTest::mouseClick(form.findChild<QWidget*>("CmdGetFile"), Qt::LeftButton);
    // Asserting that a transfer runs right after the click shows that the click started the
    // receive.
    ASSERT_TRUE(form.TransferRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.TransferRunning(); }, 30000));
    EXPECT_FALSE(state.receiving);
    EXPECT_TRUE(link.IsOpen()) << "a completed receive leaves the port open";
    // Closing the window shuts the port left open by the completed receive. The process is then
    // expected to exit with 0.
    form.close();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(spectrum.Wait(10s), 0) << spectrum.Err();

    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(LogMessages(),
              std::vector<std::string>(
                  {saved, "Initializing " + linkPath,
                   "Waiting for the Spectrum to SAVE *\"b\" (Esc stops waiting)",
                   "Block Type      : 3", "Start Address   : 16384", "Number of Bytes : 6912",
                   "Parameter 1     : 65535", "Parameter 2     : 65535", "Starting Transfer (Get)",
                   "Transfer completed (0.00Kb/sec)", "Converting to SCR", "Conversion completed",
                   "Converting to Tape Format", "Conversion completed"}));
    EXPECT_EQ(Percent(), "100%");
    const auto* bar = form.findChild<QProgressBar*>("ProgressBar1");
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(ReadBytes(saved + ".SCR"), screen);
    const Bytes tape = ReadBytes(saved);
    // A header block (2 + 19 bytes), then the data block: length, flag, data, checksum.
    ASSERT_EQ(tape.size(), 21u + 2u + 1u + screen.size() + 1u);
    EXPECT_EQ(tape[3], 3) << "a code block";
    // The data starts at byte 24: the 21 bytes of the header block, then 2 length bytes and 1 flag
    // byte.
    EXPECT_EQ(Bytes(tape.begin() + 24, tape.begin() + 24 + 6912), screen);
}

TEST_F(FormVirtualSpectrumTest, PutFileSendsAScreenBehindTheLoaderAndItsHeader) {
    const std::string got = dir.Path("got.snp");
    TVirtualSpectrumProcess spectrum(
        {"load", "--link", linkPath, "--out", got, "--blocks", "2", "--timeout", "30"});
    ASSERT_TRUE(spectrum.WaitForLink(linkPath, 10s)) << spectrum.Err();
    dialogs.openAnswers.push_back(dir.Path("pic.scr"));
    QTest::mouseClick(form.findChild<QWidget*>("ChkAutoLoader"), Qt::LeftButton);
    ASSERT_TRUE(form.findChild<QCheckBox*>("ChkAutoLoader")->isChecked());
    QTest::mouseClick(form.findChild<QWidget*>("CmdPutFile"), Qt::LeftButton);
    // The process ends once it has read its blocks, and only then does the test wait for the
    // window's transfer to finish.
    EXPECT_EQ(spectrum.Wait(20s), 0) << spectrum.Err();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.TransferRunning(); }, 30000));

    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(ReadBytes(got),
              Concat({Bytes(CodeAutoloader.begin(), CodeAutoloader.end()), kScreenHeader, screen}));
    EXPECT_EQ(LogMessages().back(), "Transfer completed (0.00Kb/sec)");
    EXPECT_EQ(Percent(), "100%");
    EXPECT_FALSE(state.sending);
    EXPECT_FALSE(link.IsOpen());
}

// A loader that takes its time between blocks, with blocks far larger than what the
// pseudo-terminal queues: the send waits for each block to start, however long.
TEST_F(FormVirtualSpectrumTest, PutFileWaitsThroughTheLoadersPausesBetweenLargeBlocks) {
    const TCodeTape tape = CodeTape(3, 40000);
    WriteBytes(dir.Path("game.tap"), tape.image);
    const std::string got = dir.Path("got.snp");
    TVirtualSpectrumProcess spectrum({"load", "--link", linkPath, "--out", got, "--blocks", "3",
                                      "--pause-before", "2:5", "--pause-before", "3:5", "--timeout",
                                      "60"});
    ASSERT_TRUE(spectrum.WaitForLink(linkPath, 10s)) << spectrum.Err();
    dialogs.openAnswers.push_back(dir.Path("game.tap"));
    // The single-shot runs only once events are processed, which is inside the modal tape dialog's
    // loop started by the click below. A failed ASSERT here leaves only the lambda.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TTapeBlockDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton*>("SendTape"), Qt::LeftButton);
    });
    QTest::mouseClick(form.findChild<QWidget*>("CmdPutFile"), Qt::LeftButton);
    // The 40-second limit leaves room for the loading side's pauses between blocks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.TransferRunning(); }, 40000));
    EXPECT_EQ(spectrum.Wait(10s), 0) << spectrum.Err();

    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(ReadBytes(got), tape.stream);
    EXPECT_EQ(LogMessages().back().substr(0, 18), "Transfer completed");
    EXPECT_FALSE(link.IsOpen());
}

}  // namespace
