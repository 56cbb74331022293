// The window as designed: every control's place, size, text, colour and font, the
// defaults FormCreate selects, the tab order and the fixed size.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include "dazov_version.h"
#include "form_fixture.h"

namespace {

// One row per designed control, giving what the layout test compares against the built window.
struct TDesignedControl {
    const char* name;
    QRect geometry;
    QString text;    // label, button or check box text; "" for none
    QColor colour;   // label text or selector background; invalid for none
    QString family;  // "" for the window's own font
    // Pixel size, not point size, so the check does not depend on the screen's resolution.
    int pixelSize;
    bool bold;
    // For such controls the size is checked against the size hint instead of a designed size.
    bool autoSize;  // sizes itself to its text: only the top left corner is designed
};

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kSelector(0xFD, 0xF7, 0xA8);
// Default-constructed, so invalid; rows with it have no colour to check.
const QColor kNone;

// The expected instructions text; its "<sp>" is why labels must show plain text.
const QString kInstructions =
    "Select the serial device port where you've plugged the Interface One serial cable.\n"
    "Select a transfer speed (19200 preferred) and a buffer size if needed.\n"
    "Type FORMAT \"b\", <sp> on the Spectrum, where <sp> is the speed you've selected above.\n"
    "To transfer a file from Spectrum, click on \"Get File\" button, give a file name\n"
    "then type SAVE *\"b\" on Spectrum, followed by standard SAVE parameters (e.g. CODE, "
    "SCREEN$).\n"
    "To transfer a file to Spectrum type LOAD *\"b\" on Spectrum, followed by standard "
    "parameters.\n"
    "then click on \"Put File\" button and select an existing file name.";

// Geometries are x, y, width, height: Label1 at {13, 11, 78, 15} starts at (13, 11) and is 78 wide
// and 15 high.
const std::vector<TDesignedControl> kDesign = {
    {"Label1", {13, 11, 78, 15}, "Serial Device:", kNavy, "Tahoma", 11, false, false},
    {"CmbComPort", {82, 7, 63, 21}, "", kSelector, "Tahoma", 11, true, false},
    {"Label3", {149, 11, 78, 15}, "Speed:", kNavy, "Tahoma", 11, false, false},
    {"CmbSpeed", {186, 7, 77, 21}, "", kSelector, "Tahoma", 11, true, false},
    {"Label6", {269, 11, 26, 15}, "bps", kNavy, "Tahoma", 11, false, false},
    {"Label4", {382, 11, 78, 15}, "Buffer size:", kNavy, "Tahoma", 11, false, false},
    {"CmbBufferSize", {441, 7, 64, 21}, "", kSelector, "Tahoma", 11, true, false},
    {"ListBox1", {8, 33, 497, 207}, "", kNone, "Courier New", 9, false, false},
    {"ProgressBar1", {8, 241, 497, 21}, "", kNone, "", 11, false, false},
    {"LblPerCent", {512, 244, 17, 13}, "0%", kNavy, "Tahoma", 11, false, true},
    {"CmdGetFile", {512, 34, 99, 62}, "Get File", kNone, "Tahoma", 11, false, false},
    {"CmdPutFile", {512, 97, 99, 62}, "Put File", kNone, "Tahoma", 11, false, false},
    {"ChkAutoLoader", {511, 168, 113, 16}, "CODE AutoLoader", kNone, "Tahoma", 11, false, false},
    {"CmdExit", {512, 197, 99, 43}, "Exit", kNone, "Tahoma", 11, false, false},
    {"Image1", {8, 262, 137, 127}, "", kNone, "", 11, false, false},
    {"Label5",
     {148, 261, 493, 116},
     kInstructions,
     QColor(0x80, 0x00, 0x00),
     "Tahoma",
     11,
     false,
     false},
    {"Bevel1", {148, 365, 469, 9}, "", kNone, "", 11, false, false},
    {"Label9",
     {148, 374, 44, 22},
     "Dazov",
     QColor(0x03, 0x76, 0x7C),
     "Times New Roman",
     19,
     true,
     true},
    {"Label7",
     {324, 382, 292, 18},
     "This program is still *ALPHA* use at your own risk",
     QColor(0x00, 0x40, 0x00),
     "Tahoma",
     11,
     true,
     false},
    {"Label8", {148, 397, 493, 26}, "", QColor(0x00, 0x00, 0xA0), "Tahoma", 11, false, false},
};

// Only labels and buttons (tool buttons and the check box are buttons) have text here; other
// controls give "", matching rows with no text.
QString TextOf(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    return "";
}

QStringList ItemsOf(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

class FormLayoutTest : public ::testing::Test {
  protected:
    TFormFixture f;
};

TEST_F(FormLayoutTest, EveryControlIsPlacedSizedWordedColouredAndSetInItsFontAsDesigned) {
    for (const TDesignedControl& designed : kDesign) {
        // Names the row in any failure message from this iteration.
        SCOPED_TRACE(designed.name);
        auto* control = f.Find<QWidget>(designed.name);
        // Stops the test on a missing control, since every later line dereferences it.
        ASSERT_NE(control, nullptr);
        // Each control must sit directly on the window, so its geometry is in window coordinates.
        EXPECT_EQ(control->parentWidget(), f.form.get());
        if (designed.autoSize) {
            EXPECT_EQ(control->pos(), designed.geometry.topLeft());
            EXPECT_EQ(control->size(), control->sizeHint());
        } else {
            EXPECT_EQ(control->geometry(), designed.geometry);
        }
        // An empty text means none to check; Label8's credits are checked on their own below.
        if (!designed.text.isEmpty()) {
            EXPECT_EQ(TextOf(control), designed.text);
        }
        // Labels compare their text colour; a label with an invalid colour is not checked.
        if (qobject_cast<QLabel*>(control) != nullptr && designed.colour.isValid()) {
            EXPECT_EQ(control->palette().color(QPalette::WindowText), designed.colour);
        }
        // Selectors are always compared, on both the field and the button background.
        if (qobject_cast<QComboBox*>(control) != nullptr) {
            EXPECT_EQ(control->palette().color(QPalette::Base), designed.colour);
            EXPECT_EQ(control->palette().color(QPalette::Button), designed.colour);
        }
        // A port name too long for the closed list is drawn smaller; its list keeps the font.
        const auto* ports = qobject_cast<QComboBox*>(control);
        // Every selector, not only the port one, is checked through its list view's font.
        const QFont font = ports != nullptr ? ports->view()->font() : control->font();
        // An empty family stands for the window's own family, the same one the window test below
        // checks.
        EXPECT_EQ(font.family(), designed.family.isEmpty() ? "MS Sans Serif" : designed.family);
        EXPECT_EQ(font.pixelSize(), designed.pixelSize);
        EXPECT_EQ(font.bold(), designed.bold);
    }
    // The table has no italic field, so Label9's italic is checked here.
    EXPECT_TRUE(f.Find<QLabel>("Label9")->font().italic());
    // Label8's text is not in the table: it must have exactly two lines, the first opening with
    // the program name and the version constant.
    const QStringList credits = f.Find<QLabel>("Label8")->text().split('\n');
    EXPECT_EQ(credits.size(), 2);
    EXPECT_TRUE(credits[0].startsWith(QString("Dazov %1 for Linux").arg(kDazovVersion)));
    EXPECT_TRUE(f.Find<QLabel>("Label7")->alignment().testFlag(Qt::AlignRight));
    // The three labels that hold long or right-aligned text must wrap.
    for (const char* wrapped : {"Label5", "Label7", "Label8"}) {
        EXPECT_TRUE(f.Find<QLabel>(wrapped)->wordWrap()) << wrapped;
    }
}

TEST_F(FormLayoutTest, TextsAreShownAsTheyAreNotReadAsMarkup) {
    // "<sp>" in the instructions would vanish as an unknown tag.
    for (QLabel* label : f.form->findChildren<QLabel*>()) {
        // Labels with no text, such as the picture label, are skipped.
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    }
}

TEST_F(FormLayoutTest, SelectorsListTheirItemsAndStartAtTheDefaults) {
    const auto* ports = f.Find<QComboBox>("CmbComPort");
    const auto* speed = f.Find<QComboBox>("CmbSpeed");
    const auto* buffer = f.Find<QComboBox>("CmbBufferSize");
    // The port items come from the fixture's default list of two ports.
    EXPECT_EQ(ItemsOf(ports), QStringList({"ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(ItemsOf(speed),
              QStringList({"110", "300", "600", "1200", "2400", "4800", "9600", "19200"}));
    EXPECT_EQ(ItemsOf(buffer),
              QStringList({"512", "1024", "2048", "4096", "8192", "16384", "32768", "65535"}));
    // Not editable, so only the listed values can be chosen.
    for (const QComboBox* combo : {ports, speed, buffer}) EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(ports->currentText(), "ttyUSB0");
    // The tooltip is the port's detail, the path the fixture builds from its name.
    EXPECT_EQ(ports->toolTip(), "/dev/ttyUSB0") << "the closed selector may cut the name short";
    EXPECT_EQ(speed->currentText(), "9600");
    EXPECT_EQ(buffer->currentText(), "8192");
    // Ten visible rows, so all eight speeds show without scrolling.
    EXPECT_EQ(speed->maxVisibleItems(), 10);

    EXPECT_FALSE(f.Find<QCheckBox>("ChkAutoLoader")->isChecked());
    EXPECT_EQ(f.Find<QListWidget>("ListBox1")->count(), 0);
    const auto* bar = f.Find<QProgressBar>("ProgressBar1");
    // The bar runs from 0 to 100, matching the percent label.
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(f.Percent(), "0%");
    EXPECT_TRUE(f.boxes.shown.empty());
    EXPECT_FALSE(f.state.receiving);
    EXPECT_FALSE(f.state.sending);
    EXPECT_FALSE(f.link.open) << "the port stays closed until the first transfer";
}

TEST_F(FormLayoutTest, TheWindowHasItsCaptionAFixedSizeNoMaximiseAndSilverBehindIt) {
    TFormMain& form = *f.form;
    EXPECT_EQ(form.objectName(), "FormMain");
    EXPECT_EQ(form.windowTitle(), "Dazov - a Zx Spectrum Transfer Program - version 0.09 alpha");
    // Size, minimum and maximum are equal, so the window cannot be resized.
    EXPECT_EQ(form.size(), QSize(632, 428));
    EXPECT_EQ(form.minimumSize(), QSize(632, 428));
    EXPECT_EQ(form.maximumSize(), QSize(632, 428));
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    // Auto-fill makes the window paint this palette colour behind its controls.
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(form.autoFillBackground());
    EXPECT_EQ(form.font().family(), "MS Sans Serif");
    EXPECT_EQ(form.font().pixelSize(), 11);
}

TEST_F(FormLayoutTest, TheButtonsAndTheWindowCarryTheirPictures) {
    for (const char* name : {"CmdGetFile", "CmdPutFile"}) {
        const auto* button = f.Find<QToolButton>(name);
        EXPECT_FALSE(button->icon().isNull()) << name;
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << name;
    }
    const QImage picture = f.Find<QLabel>("Image1")->pixmap().toImage();
    // Checked first so the pixel read below stays inside the 137 by 127 picture.
    ASSERT_EQ(picture.size(), QSize(137, 127));
    // Drawn, not blank: the keyboard's dark body fills the middle.
    EXPECT_LT(qGray(picture.pixel(68, 105)), 64);
}

TEST_F(FormLayoutTest, OnlyTheSelectorsAndTheLogAreTabStopsInThatOrderWithThePortFirst) {
    // The window must be active for a focus widget to exist.
    f.ShowActive();
    EXPECT_EQ(QApplication::focusWidget(), f.Find<QWidget>("CmbComPort"));
    QStringList visited;
    // Five steps over four stops: the fifth landing back on the port selector proves the cycle has
    // exactly those four.
    for (int i = 0; i < 5; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited,
              QStringList({"CmbComPort", "CmbSpeed", "CmbBufferSize", "ListBox1", "CmbComPort"}));
    for (const char* name : {"CmdGetFile", "CmdPutFile", "ChkAutoLoader", "CmdExit"}) {
        // Without the tab-focus bit, Tab skips the control.
        EXPECT_FALSE(f.Find<QWidget>(name)->focusPolicy() & Qt::TabFocus) << name;
    }
}

TEST(FormStartUp, WithoutAPortTheWarningComesOnceBeforeTheWindowAndTheWindowStillOpens) {
    // An empty port list, so the warning comes while the window is being built.
    TFormFixture f(std::vector<std::string>{});
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    const TRecordingBoxes::TBox& box = f.boxes.shown[0];
    // Shown before the window appears, hence before the show call below.
    EXPECT_EQ(box.kind, "error");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.text,
              "Warning: No serial ports are installed on your system.\n"
              "Dazov will continue, but may not work correctly.");
    EXPECT_EQ(box.parent, nullptr) << "centred on the screen, not on a window not yet shown";
    EXPECT_FALSE(f.form->isVisible());

    f.form->show();
    // Showing the window does not repeat the warning.
    EXPECT_EQ(f.boxes.shown.size(), 1u);
    // With no ports the port selector is empty, while speed and buffer keep their defaults.
    EXPECT_EQ(f.Find<QComboBox>("CmbComPort")->count(), 0);
    EXPECT_EQ(f.Find<QComboBox>("CmbSpeed")->currentText(), "9600");
    EXPECT_EQ(f.Find<QComboBox>("CmbBufferSize")->currentText(), "8192");
}

}  // namespace
