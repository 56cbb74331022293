// Put File with a machine snapshot: the dialog with its screen and summary, then the send
// that keeps the window live.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "form_fixture.h"
#include "load_line_bytes.h"
#include "machine_snapshot_builders.h"
#include "screen_view.h"
#include "snapshot_send.h"
#include "snapshot_send_dialog.h"
#include "spectrum/snapshot_loader.h"
#include "temp_dir.h"

namespace {

// Finds a child of the given type by object name; a missing child records a non-fatal failure and
// the caller still receives null.
template <typename Widget>
Widget* Child(QWidget* parent, const char* name) {
    auto* widget = parent->findChild<Widget*>(name);
    if (widget == nullptr) ADD_FAILURE() << "no " << name;
    return widget;
}

// Each test starts with the form shown and a 48K snapshot, filled by FillLikeAGame and written as
// game.z80 in the temporary folder.
class SnapshotSendWindowTest : public ::testing::Test {
  protected:
    SnapshotSendWindowTest() {
        f.ShowActive();
        snapshot = SampleMachineSnapshot(TMachineModel::Spectrum48K);
        FillLikeAGame(snapshot, 5);
        WriteBytes(path, MachineSnapshotFileBytes(snapshot, ".z80"));
    }

    // Puts the snapshot, answering its dialog, once it is up, by pressing the named button
    // after checking what it shows; with fast, after ticking Fast.
    void PutSnapshot(const char* button, bool fast = false) {
        // Answers the file-open dialog with the snapshot; the snapshot dialog itself is answered
        // by the timer below.
        f.dialogs.openAnswers.push_back(path);
        // A zero-delay timer fires once events are processed, which happens inside the modal
        // dialog's own loop that the CmdPutFile click opens; without it the click would wait with
        // nothing to answer the dialog.
        QTimer::singleShot(0, [button, fast] {
            auto* dialog = qobject_cast<TSnapshotSendDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_NE(dialog->findChild<TScreenView*>("SnapshotScreen"), nullptr);
            const QString summary = Child<QLabel>(dialog, "SnapshotSummary")->text();
            EXPECT_TRUE(
                summary.startsWith("Machine: 48K Spectrum\nResumes at 0x8123 with SP 0xF000"))
                << summary.toStdString();
            EXPECT_TRUE(summary.contains("22 bytes below the stack pointer"))
                << summary.toStdString();
            EXPECT_EQ(Child<QLabel>(dialog, "SnapshotHint")->text(),
                      "On the Spectrum type FORMAT \"b\";9600: LOAD *\"b\", then press Send.");
            auto* fastTick = Child<QCheckBox>(dialog, "FastLoad");
            EXPECT_FALSE(fastTick->isChecked());
            EXPECT_FALSE(summary.contains("fast receiver"));
            // Ticking Fast must rewrite the summary to name both speeds before the button is
            // pressed.
            if (fast) {
                fastTick->click();
                const QString fastSummary = Child<QLabel>(dialog, "SnapshotSummary")->text();
                EXPECT_TRUE(
                    fastSummary.contains("at 9600 baud and 57600 through the fast receiver"))
                    << fastSummary.toStdString();
            }
            QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton);
        });
        QTest::mouseClick(f.Find<QWidget>("CmdPutFile"), Qt::LeftButton);
        // The test goes on only after the send, or the cancel, has finished.
        f.WaitForTransferEnd();
    }

    // Declared before path, whose initializer calls dir.Path; members are built in declaration
    // order, so moving this below path would use an unbuilt TTempDir.
    TTempDir dir;
    std::string path = dir.Path("game.z80");
    TMachineSnapshot snapshot;
    TFormFixture f;
};

// With the READY byte already waiting on the line, the plain send must write exactly the bytes
// planned for loading at the ROM's pace and never change the line speed.
TEST_F(SnapshotSendWindowTest, SendPutsBootstrapLoaderAndStreamOnTheLine) {
    f.link.incoming.push_back(spectrum::snapshot_loader::kREADY);
    PutSnapshot("SendSnapshot");
    EXPECT_EQ(f.link.written, RomPaceLineBytes(PlanSnapshotLoad(snapshot, false)));
    EXPECT_TRUE(f.link.speeds.empty());
    EXPECT_EQ(f.LogMessages().back(), "Transfer completed (0.00Kb/sec)");
    EXPECT_FALSE(f.state.sending);
    EXPECT_FALSE(f.link.open);
}

// The Spectrum's answers wait on the line: an ACK for each block of the fast receiver.
TEST_F(SnapshotSendWindowTest, FastSendsTheRamThroughTheFastReceiverAtItsSpeed) {
    const TSnapshotLoad load = PlanSnapshotLoad(snapshot, true);
    const std::vector<std::uint8_t> expected = FastLineBytes(load);
    const std::vector<std::uint8_t> acks = FastAcks(load);
    f.link.incoming.assign(acks.begin(), acks.end());
    // Pushed to the front so it is read before every ACK.
    f.link.incoming.push_front(spectrum::snapshot_loader::kREADY);
    PutSnapshot("SendSnapshot", true);
    EXPECT_EQ(f.link.written, expected);
    // Each fast part of the stream is expected to add the pair (57600, 2) and then (9600, 1);
    // other parts add nothing, so two fast parts would give four entries.
    std::vector<std::pair<int, int>> speeds;
    for (const TStreamPart& part : load.stream) {
        if (!part.fast) continue;
        speeds.emplace_back(57600, 2);
        speeds.emplace_back(9600, 1);
    }
    EXPECT_EQ(f.link.speeds, speeds);
    // Every queued answer must have been read by the end of the send.
    EXPECT_TRUE(f.link.incoming.empty());
    const std::vector<std::string> messages = f.LogMessages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "The RAM goes through the fast receiver at 57600 baud"),
              messages.end());
    EXPECT_EQ(messages.back(), "Transfer completed (0.00Kb/sec)");
}

// Cancel must leave the line never opened and the log empty; a +3 snapshot is then refused with an
// error box before the line opens.
TEST_F(SnapshotSendWindowTest, CancelSendsNothingAndARefusedSnapshotSaysWhy) {
    PutSnapshot("CancelSnapshot");
    EXPECT_EQ(f.link.opens, 0);
    EXPECT_TRUE(f.LogLines().empty());

    const std::string plus3 = dir.Path("plus3.z80");
    // The extra argument marks the 128K sample as a +2A/+3 machine in the written file.
    WriteBytes(plus3, MachineSnapshotFileBytes(SampleMachineSnapshot(TMachineModel::Spectrum128K),
                                               ".z80", {LIBSPECTRUM_MACHINE_PLUS3}));
    f.dialogs.openAnswers.push_back(plus3);
    QTest::mouseClick(f.Find<QWidget>("CmdPutFile"), Qt::LeftButton);
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].kind, "error");
    EXPECT_TRUE(f.boxes.shown[0].text.contains("+2A/+3 memory paging"))
        << f.boxes.shown[0].text.toStdString();
    EXPECT_EQ(f.link.opens, 0);
}

}  // namespace
