// Put File with a BASIC text: the dialog with the program's name, start line and size, then
// the program sent as SAVE *"b" sends it; malformed text refused before the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "basic_program_block.h"
#include "basic_send_dialog.h"
#include "form_fixture.h"
#include "temp_dir.h"

namespace {

// Records a test failure but does not stop, so the caller then gets nullptr.
template <typename Widget>
Widget* Child(QWidget* parent, const char* name) {
    auto* widget = parent->findChild<Widget*>(name);
    if (widget == nullptr) ADD_FAILURE() << "no " << name;
    return widget;
}

// Two numbered lines with CRLF endings.
const std::string kText = "10 PRINT \"hello\"\r\n20 GO TO 10\r\n";

class BasicSendWindowTest : public ::testing::Test {
  protected:
    BasicSendWindowTest() {
        f.ShowActive();
        WriteBytes(path, std::vector<std::uint8_t>(kText.begin(), kText.end()));
    }

    // Puts the text, answering its dialog by pressing the named button, with the start
    // line set to startLine (-1: left at none).
    void PutText(const char* button, int startLine) {
        // The fake open dialog answers with this file when Put File asks for one.
        f.dialogs.openAnswers.push_back(path);
        // A zero-delay timer runs once the event loop turns, which happens inside the modal dialog
        // that the click below opens, so these checks and the button press run while it is shown.
        QTimer::singleShot(0, [button, startLine] {
            auto* dialog = qobject_cast<TBasicSendDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(Child<QLineEdit>(dialog, "ProgramName")->text(), "helloworld");
            auto* start = Child<QSpinBox>(dialog, "StartLine");
            EXPECT_EQ(start->text(), "none");
            EXPECT_EQ(Child<QLabel>(dialog, "ProgramSize")->text(), "2 lines, 27 bytes");
            // With -1 the start line stays at none.
            if (startLine >= 0) start->setValue(startLine);
            QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton);
        });
        QTest::mouseClick(f.Find<QWidget>("CmdPutFile"), Qt::LeftButton);
    }

    TTempDir dir;
    std::string path = dir.Path("helloworld2.bas");
    TFormFixture f;
};

TEST_F(BasicSendWindowTest, SendPutsTheProgramOnTheLineWithItsStartLine) {
    PutText("SendProgram", 20);
    f.WaitForTransferEnd();
    const TOutgoingBlock block = ProgramBlock(TokeniseBasicText(kText), 20);
    std::vector<std::uint8_t> expected(block.header.bytes.begin(), block.header.bytes.end());
    expected.insert(expected.end(), block.data.begin(), block.data.end());
    EXPECT_EQ(f.link.written, expected);
    EXPECT_EQ(f.LogMessages().back(), "Transfer completed (0.00Kb/sec)");
}

TEST_F(BasicSendWindowTest, CancelSendsNothingAndMalformedTextSaysWhere) {
    PutText("CancelProgram", -1);
    // Cancel opens no link at all.
    EXPECT_EQ(f.link.opens, 0);

    const std::string bad = dir.Path("bad.bas");
    // Backslash z is an escape the tokeniser does not know.
    WriteBytes(bad, {'1', '0', ' ', 'P', 'R', 'I', 'N', 'T', ' ', '\\', 'z'});
    f.dialogs.openAnswers.push_back(bad);
    QTest::mouseClick(f.Find<QWidget>("CmdPutFile"), Qt::LeftButton);
    // The error box comes before any dialog, and nothing is sent.
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].kind, "error");
    EXPECT_TRUE(f.boxes.shown[0].text.contains("bad.bas line 1: an unknown escape \\z"))
        << f.boxes.shown[0].text.toStdString();
    EXPECT_EQ(f.link.opens, 0);
}

}  // namespace
