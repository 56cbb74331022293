// F2, F3 and F12 act from whichever control has the focus, on the key's release, and the
// focused control still receives the key.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include "form_fixture.h"

namespace {

// Counts the releases of one key that a control receives.
class TReleaseCounter : public QObject {
  public:
    explicit TReleaseCounter(Qt::Key key) : key_(key) {}
    // Counts only releases of its own key, so presses and other keys leave the count unchanged.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == key_) {
            ++releases;
        }
        // Returning false lets the event go on to the control, which the tests require.
        return false;
    }
    int releases = 0;

  private:
    Qt::Key key_;
};

// The controls each parameterised test runs over, one instance per name.
const char* const kFocusableControls[] = {"CmbComPort", "CmbSpeed",   "CmbBufferSize", "ListBox1",
                                          "CmdGetFile", "CmdPutFile", "ChkAutoLoader", "CmdExit"};

struct TShortcut {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class FormKeysTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override { f.ShowActive(); }

    // Gives the control the focus and presses and releases the key there.
    int PressAt(const char* name, TShortcut shortcut) {
        QWidget* control = f.Find<QWidget>(name);
        control->setFocus();
        // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(QApplication::focusWidget(), control);
        // The filter lives on the stack, so it is removed before it goes out of scope.
        TReleaseCounter counter(shortcut.key);
        control->installEventFilter(&counter);
        // keyClick sends a press and then a release to the control.
        QTest::keyClick(control, shortcut.key, shortcut.modifiers);
        control->removeEventFilter(&counter);
        return counter.releases;
    }

    TFormFixture f;
};

TEST_P(FormKeysTest, F2AsksForTheFileToSaveAndTheControlStillGetsTheKey) {
    // One release reached the control and exactly one save dialog was asked for, with no open
    // dialog.
    EXPECT_EQ(PressAt(GetParam(), {Qt::Key_F2, Qt::NoModifier}), 1);
    EXPECT_EQ(f.dialogs.saveAsked, 1);
    EXPECT_EQ(f.dialogs.openAsked, 0);
    EXPECT_TRUE(f.form->isVisible());
}

TEST_P(FormKeysTest, F3AsksForTheFileToSendWhateverTheShiftState) {
    // F3 with Shift and Control held still asks for the file to send.
    EXPECT_EQ(PressAt(GetParam(), {Qt::Key_F3, Qt::ShiftModifier | Qt::ControlModifier}), 1);
    EXPECT_EQ(f.dialogs.openAsked, 1);
    EXPECT_EQ(f.dialogs.saveAsked, 0);
}

TEST_P(FormKeysTest, F12ClosesTheWindowAndWithItThePort) {
    // Marks the port open so the test can see F12 closing it.
    f.link.open = true;
    EXPECT_EQ(PressAt(GetParam(), {Qt::Key_F12, Qt::NoModifier}), 1);
    EXPECT_FALSE(f.form->isVisible());
    EXPECT_FALSE(f.link.open);
}

INSTANTIATE_TEST_SUITE_P(EachFocusableControl, FormKeysTest,
                         ::testing::ValuesIn(kFocusableControls));

TEST(FormKeys, OtherKeysAndPressesWithoutReleaseDoNothing) {
    TFormFixture f;
    f.ShowActive();
    QWidget* ports = f.Find<QWidget>("CmbComPort");
    // A press with no release must not act, since the shortcuts act on release.
    QTest::keyPress(ports, Qt::Key_F2);
    for (Qt::Key key : {Qt::Key_F1, Qt::Key_F4, Qt::Key_F11, Qt::Key_Escape}) {
        QTest::keyClick(ports, key);
    }
    EXPECT_EQ(f.dialogs.saveAsked, 0);
    EXPECT_EQ(f.dialogs.openAsked, 0);
    EXPECT_TRUE(f.form->isVisible());
}

TEST(FormKeys, KeysInAnotherWindowOfTheProgramAreNotTheMainWindows) {
    // A dialog of the window (such as the file dialog F2 opens) keeps its own keys.
    TFormFixture f;
    f.ShowActive();
    // The dialog is a child of the main window; the line edit belongs to the dialog and goes with
    // it.
    QDialog dialog(f.form.get());
    auto* name = new QLineEdit(&dialog);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    name->setFocus();
    // None of the three shortcuts pressed in the dialog may reach the main window's actions.
    for (Qt::Key key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F12}) QTest::keyClick(name, key);
    EXPECT_EQ(f.dialogs.saveAsked, 0);
    EXPECT_EQ(f.dialogs.openAsked, 0);
    EXPECT_TRUE(f.form->isVisible());
}

TEST(FormKeys, AKeyOnAnOpenSelectorListStillCounts) {
    TFormFixture f;
    f.ShowActive();
    auto* speed = f.Find<QComboBox>("CmbSpeed");
    speed->showPopup();
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    // Sends the key to the popup's focus child if it has one, otherwise to the list itself.
    QWidget* target = list->focusWidget() != nullptr ? list->focusWidget() : list;
    QTest::keyClick(target, Qt::Key_F2);
    EXPECT_EQ(f.dialogs.saveAsked, 1);
    // Closes the popup so it does not outlive the test.
    speed->hidePopup();
}

}  // namespace
