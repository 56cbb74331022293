// Put File with a tape image: the block dialog, and the send that keeps the window live.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <climits>

#include "form_fixture.h"
#include "tape_block_dialog.h"
#include "tape_builders.h"
#include "temp_dir.h"

namespace {

const Bytes kProgram = PatternBytes(12, 3, 1);
const Bytes kScreen = PatternBytes(6912, 7, 2);
const Bytes kLoose = PatternBytes(20, 5, 3);

// A text note, a program, a screen, bytes without a header, and a turbo block.
Bytes SmallTape() {
    // Seven blocks: a text note, header and data for a program, header and data for a screen, a
    // loose data block and a turbo block.
    return TzxImage({TzxText("Side A"), TzxStandard(0, TapeHeaderData(0, "loader", 12, 10, 12)),
                     TzxStandard(255, kProgram),
                     TzxStandard(0, TapeHeaderData(3, "picture", 6912, 16384, 32768)),
                     TzxStandard(255, kScreen), TzxStandard(255, kLoose),
                     TzxTurbo(255, PatternBytes(30, 1, 0))});
}

// Same lookup as in the other window tests: a missing child records a non-fatal failure and
// returns null.
template <typename Widget>
Widget* Child(QWidget* parent, const char* name) {
    auto* widget = parent->findChild<Widget*>(name);
    if (widget == nullptr) ADD_FAILURE() << "no " << name;
    return widget;
}

TEST(TapeBlockDialog, ListsTheRowsWithTheirTicksAndAsksForWhatIsMissing) {
    TTempDir dir;
    WriteBytes(dir.Path("game.tzx"), SmallTape());
    const TTapeImage tape = ReadTapeImage(dir.Path("game.tzx"));
    TTapeBlockDialog dialog(nullptr, dir.Path("game.tzx"), tape.notes, TapeRows(tape));
    dialog.show();

    EXPECT_TRUE(Child<QLabel>(&dialog, "TapeNotes")->text().contains("Side A"));
    auto* list = Child<QTreeWidget>(&dialog, "TapeBlockList");
    // Seven blocks give four rows: each header joins the data block after it, and the text note
    // goes to the TapeNotes label instead.
    ASSERT_EQ(list->topLevelItemCount(), 4);
    const struct {
        QStringList texts;
        std::optional<Qt::CheckState> tick;  // none: nothing to tick
    } rows[] = {
        {{"1", "Program", "loader", "12", "LINE 10", ""}, Qt::Checked},
        {{"2", "Screen", "picture", "6912", "16384", ""}, Qt::Checked},
        {{"3", "Headerless", "", "20", "", "no header: a machine-code loader reads it"},
         Qt::Unchecked},
        {{"4", "Turbo speed data", "", "30", "",
          "not at the ROM's speed: only the tape's own loader reads it"},
         std::nullopt},
    };
    for (int i = 0; i < 4; ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        QStringList texts;
        for (int column = 0; column < item->columnCount(); ++column) texts << item->text(column);
        EXPECT_EQ(texts, rows[i].texts);
        // Rows without the checkable flag cannot be ticked; of these four only the turbo row is
        // expected to lack it.
        const bool tickable = item->flags().testFlag(Qt::ItemIsUserCheckable);
        EXPECT_EQ(tickable, rows[i].tick.has_value()) << i;
        if (tickable) {
            EXPECT_EQ(item->checkState(0), *rows[i].tick) << i;
        }
        // Only the screen shows a picture of itself.
        EXPECT_EQ(item->icon(1).isNull(), rows[i].texts[1] != "Screen") << i;
    }
    auto* rewrite = Child<QCheckBox>(&dialog, "RewriteLoader");
    EXPECT_EQ(rewrite->text(), "Make the BASIC loader load from the serial line");
    EXPECT_TRUE(rewrite->isChecked());

    auto* send = Child<QPushButton>(&dialog, "SendTape");
    auto* hint = Child<QLabel>(&dialog, "TapeHint");
    auto* start = Child<QLineEdit>(&dialog, "StartAddress3");
    EXPECT_TRUE(send->isEnabled());
    EXPECT_EQ(hint->text(), "On the Spectrum type LOAD *\"b\", then press Send.");
    // The headerless block starts unticked, so its address field is disabled.
    EXPECT_FALSE(start->isEnabled()) << "only a ticked block asks for its address";

    // Ticking the headerless block makes its address required; each entry below is typed in turn
    // and must give its hint.
    list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    // Worked cases: 65530 plus 20 bytes reaches 65550, above 65535; 0x0100 is 256, below 16384;
    // #9C40 is 40000 and is accepted like the decimal form.
    const std::pair<QString, QString> addresses[] = {
        {"", "Block 3: give the address to load it at."},
        {"100", "Block 3: a start address below 16384 lies in the ROM."},
        {"65530", "Block 3: 20 bytes at 65530 run past the top of memory."},
        {"0x80zz",
         "Block 3: 0x80zz is not an address: give a number from 0 to 65535, in decimal or in "
         "hex as 0x8000, $8000, #8000 or 8000h."},
        {"0x0100", "Block 3: a start address below 16384 lies in the ROM."},
        {"#9C40", "On the Spectrum type LOAD *\"b\", then press Send."},
        {"40000", "On the Spectrum type LOAD *\"b\", then press Send."},
    };
    for (const auto& [typed, expected] : addresses) {
        start->setText(typed);
        EXPECT_EQ(hint->text(), expected);
        // Only the two valid addresses enable Send; every error hint disables it.
        EXPECT_EQ(send->isEnabled(), typed == "40000" || typed == "#9C40") << typed.toStdString();
    }
    // With only the screen and the headerless rows left ticked, the hint adds SCREEN$.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(hint->text(), "On the Spectrum type LOAD *\"b\" SCREEN$, then press Send.");
    rewrite->setChecked(false);
    // Choice holds the ticked rows in list order with their numbers; row 3 carries the address
    // last typed, 40000.
    const TTapeSendChoice choice = dialog.Choice();
    ASSERT_EQ(choice.rows.size(), 2u);
    EXPECT_EQ(choice.rows[0].number, 2);
    EXPECT_EQ(choice.rows[1].number, 3);
    EXPECT_EQ(choice.rows[1].startAddress, 40000);
    EXPECT_FALSE(choice.rewriteLoader);

    // With no row ticked the hint asks for blocks and Send is off.
    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    list->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(hint->text(), "Tick the blocks to send.");
    EXPECT_FALSE(send->isEnabled());
}

// Pointing at a cell too narrow for its text shows the whole text; a cell that shows all of
// its text has no tooltip.
TEST(TapeBlockDialog, ACutOffCellShowsItsWholeTextWhenPointedAt) {
    TTempDir dir;
    WriteBytes(dir.Path("game.tzx"), SmallTape());
    const TTapeImage tape = ReadTapeImage(dir.Path("game.tzx"));
    TTapeBlockDialog dialog(nullptr, dir.Path("game.tzx"), tape.notes, TapeRows(tape));
    // Small enough that the turbo row's note is cut off while "loader" still fits in its column.
    dialog.resize(420, 300);
    dialog.show();
    QApplication::processEvents();
    auto* list = Child<QTreeWidget>(&dialog, "TapeBlockList");
    const auto pointAt = [list](int row, int column) {
        const QRect cell = list->visualItemRect(list->topLevelItem(row));
        // Four pixels inside the column's left edge, at the row's vertical centre.
        const int x = list->header()->sectionViewportPosition(column) + 4;
        const QPoint at(x, cell.center().y());
        // The tooltip event is sent straight to the viewport instead of moving the mouse and
        // waiting for Qt's tooltip delay.
        QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        QApplication::processEvents();
        // An empty string stands for no tooltip shown.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QString note = "not at the ROM's speed: only the tape's own loader reads it";
    EXPECT_EQ(pointAt(0, TTapeBlockDialog::NameColumn), QString()) << "\"loader\" is shown whole";
    EXPECT_EQ(pointAt(3, TTapeBlockDialog::NoteColumn), note);
}

class TapeSendWindowTest : public ::testing::Test {
  protected:
    TapeSendWindowTest() {
        f.ShowActive();
        WriteBytes(tapePath, SmallTape());
    }

    // Answers the block dialog, once it is up, by pressing the named button.
    static void PressInBlockDialog(const char* button) {
        // Fires inside the block dialog's modal loop, which the CmdPutFile click starts; the
        // ASSERT returns only from the lambda.
        QTimer::singleShot(0, [button] {
            auto* dialog = qobject_cast<TTapeBlockDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton);
        });
    }

    // Returns once the block dialog is answered; a started send may still be running, so callers
    // wait for its end themselves.
    void PutTape(const char* button) {
        f.dialogs.openAnswers.push_back(tapePath);
        PressInBlockDialog(button);
        QTest::mouseClick(f.Find<QWidget>("CmdPutFile"), Qt::LeftButton);
    }

    void ExpectIdle() {
        EXPECT_FALSE(f.state.sending);
        EXPECT_FALSE(f.link.open);
    }

    TTempDir dir;
    std::string tapePath = dir.Path("game.tzx");
    TFormFixture f;
    // The program and screen rows as LOAD *"b" reads them; the program has no LOAD to
    // rewrite.
    const Bytes program = Concat({{0, 12, 0, 0x05, 0x5D, 12, 0, 10, 0}, kProgram});
    // Nine-byte headers with little-endian numbers: here 0x1B00 is 6912 bytes and 0x4000 is 16384,
    // the screen header's length and address in SmallTape.
    const Bytes screen = Concat({{3, 0x00, 0x1B, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF}, kScreen});
};

// An unreadable tape must give one error box naming the file, followed by the reader's reason, and
// open no block dialog.
TEST_F(TapeSendWindowTest, ATapeThatCannotBeReadOrACancelledDialogSendsNothing) {
    const std::string broken = dir.Path("broken.tap");
    WriteBytes(broken, {200, 0, 255, 1, 2});
    f.dialogs.openAnswers.push_back(broken);
    QTest::mouseClick(f.Find<QWidget>("CmdPutFile"), Qt::LeftButton);
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].kind, "error");
    EXPECT_TRUE(f.boxes.shown[0].text.startsWith("Cannot read tape image \"" +
                                                 QString::fromStdString(broken) + "\": "))
        << f.boxes.shown[0].text.toStdString();

    // Cancel in the block dialog adds no box, never opens the line and logs nothing.
    PutTape("CancelTape");
    EXPECT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.link.opens, 0);
    EXPECT_TRUE(f.LogLines().empty());
    EXPECT_FALSE(f.state.sending);
}

TEST_F(TapeSendWindowTest, SendSendsTheTickedBlocksWithTheWindowRefusingOtherTransfers) {
    // Holds the link's writes so the send stays running while the window is checked.
    TWriteHold hold(f.link);
    PutTape("SendTape");
    ASSERT_TRUE(hold.WaitUntilHeld());
    EXPECT_FALSE(f.Find<QWidget>("CmdGetFile")->isEnabled());
    EXPECT_FALSE(f.Find<QWidget>("CmdPutFile")->isEnabled());
    // Called directly while the send runs, both handlers must do nothing: afterwards only the one
    // open dialog and no save dialog were asked for.
    f.form->CmdGetFileClick();
    f.form->CmdPutFileClick();
    EXPECT_TRUE(Child<QWidget>(f.form.get(), "SendProgress")->isVisible());
    hold.Release();
    f.WaitForTransferEnd();
    EXPECT_EQ(f.dialogs.saveAsked, 0);
    EXPECT_EQ(f.dialogs.openAsked, 1);
    // Only the rows ticked by default, program and screen, are written; the headerless row stays
    // unticked and the turbo row cannot be ticked.
    EXPECT_EQ(f.link.written, Concat({program, screen}));
    EXPECT_EQ(f.LogMessages().back(), "Transfer completed (0.00Kb/sec)");
    // The progress widget is deleted when the send ends, not only hidden.
    EXPECT_EQ(f.form->findChild<QWidget*>("SendProgress"), nullptr) << "gone with the send";
    ExpectIdle();
}

// A Spectrum that never asks for block 2: only the window's own events can end the send.
class TapeSendNeverAskedTest : public TapeSendWindowTest {
  protected:
    TapeSendNeverAskedTest() {
        // Holds the link once block 1's bytes are written, with holdSteps at LONG_MAX, so only the
        // window's own events end the send.
        f.link.holdAt = static_cast<long>(program.size());
        f.link.holdSteps = LONG_MAX;
    }

    void ExpectCancelledAfterBlock1() {
        EXPECT_EQ(f.link.written, program);
        EXPECT_EQ(f.LogMessages().back(), "Transfer cancelled");
        ExpectIdle();
    }
};

TEST_F(TapeSendNeverAskedTest, CancelInTheProgressDialogEndsTheSend) {
    // Fires after the block dialog's zero-delay answer, once the send is under way and held after
    // block 1.
    QTimer::singleShot(100, [this] {
        QTest::mouseClick(Child<QPushButton>(f.form.get(), "CancelSend"), Qt::LeftButton);
    });
    PutTape("SendTape");
    f.WaitForTransferEnd();
    ExpectCancelledAfterBlock1();
    EXPECT_TRUE(f.form->isVisible());
}

TEST_F(TapeSendNeverAskedTest, ClosingTheWindowAsksWhetherToCancelTheSend) {
    // The first close question is answered No, the second Yes.
    f.boxes.answers = {false, true};
    std::vector<bool> sendingAfterClose;
    // Two closes, at 100 and 200 ms; each records whether the send still ran and the window still
    // showed right after close returned.
    for (int ms : {100, 200}) {
        QTimer::singleShot(ms, [&] {
            f.form->close();
            sendingAfterClose.push_back(f.form->TransferRunning() && f.form->isVisible());
        });
    }
    PutTape("SendTape");
    f.WaitForTransferEnd();
    ASSERT_EQ(f.boxes.shown.size(), 2u);
    EXPECT_EQ(f.boxes.shown[0].kind, "question");
    EXPECT_EQ(f.boxes.shown[0].text,
              "A transfer with the Spectrum is running.\nCancel it and close the window?");
    EXPECT_EQ(sendingAfterClose, (std::vector<bool>{true, true}))
        << "No goes on sending; Yes cancels, and the window closes once the send has ended";
    ExpectCancelledAfterBlock1();
    // Once the cancelled send has ended the window is closed.
    EXPECT_FALSE(f.form->isVisible());
}

}  // namespace
