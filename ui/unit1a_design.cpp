// The window as designed: every control's place, size, text, colours and font.
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include "bevel.h"
#include "dazov_version.h"
#include "design_fonts.h"
#include "log_list.h"
#include "pictures.h"
#include "port_selector.h"
#include "unit1a.h"

namespace {

constexpr char kCaption[] = "Dazov - a Zx Spectrum Transfer Program - version 0.09 alpha";
constexpr char kTahoma[] = "Tahoma";
constexpr int kDesignedPixels = 11;

const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kSelectorBackground(0xFD, 0xF7, 0xA8);

const QStringList kInstructions = {
    R"(Select the serial device port where you've plugged the Interface One serial cable.)",
    R"(Select a transfer speed (19200 preferred) and a buffer size if needed.)",
    R"(Type FORMAT "b", <sp> on the Spectrum, where <sp> is the speed you've selected above.)",
    R"(To transfer a file from Spectrum, click on "Get File" button, give a file name)",
    R"(then type SAVE *"b" on Spectrum, followed by standard SAVE parameters (e.g. CODE, SCREEN$).)",
    R"(To transfer a file to Spectrum type LOAD *"b" on Spectrum, followed by standard parameters.)",
    R"(then click on "Put File" button and select an existing file name.)",
};

QStringList Credits() {
    const QDate released = QDate::fromString(kDazovReleaseDate, Qt::ISODate);
    return {
        QString("Dazov %1 for Linux by the Dazov developers - last updated %2.")
            .arg(kDazovVersion, QLocale::c().toString(released, "d MMMM yyyy")),
        QString("Help: man dazov and /usr/share/doc/dazov - downloads: %1").arg(kDazovHomepage),
    };
}

void Place(QWidget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
}

void Colour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// Labels are drawn beneath the other controls and never take the focus.
QLabel* MakeLabel(QWidget* form, const char* name, QRect geometry, const QString& text,
                  const QFont& font, const QColor& colour) {
    auto* label = new QLabel(text, form);
    Place(label, name, geometry.left(), geometry.top(), geometry.width(), geometry.height());
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(font);
    Colour(label, colour);
    return label;
}

QLabel* MakeNavyLabel(QWidget* form, const char* name, QRect geometry, const QString& text) {
    return MakeLabel(form, name, geometry, text, DesignFont(kTahoma, kDesignedPixels), kNavy);
}

template <typename Selector = QComboBox>
Selector* StyleSelector(Selector* combo, const char* name, QRect geometry) {
    Place(combo, name, geometry.left(), geometry.top(), geometry.width(), geometry.height());
    combo->setFont(DesignFont(kTahoma, kDesignedPixels, true));
    QPalette palette = combo->palette();
    palette.setColor(QPalette::Base, kSelectorBackground);
    palette.setColor(QPalette::Button, kSelectorBackground);
    combo->setPalette(palette);
    combo->setFocusPolicy(Qt::StrongFocus);
    return combo;
}

QComboBox* MakeSelector(QWidget* form, const char* name, QRect geometry, const QStringList& items) {
    auto* combo = StyleSelector(new QComboBox(form), name, geometry);
    combo->addItems(items);
    return combo;
}

// A button reached by the mouse or a function key, never by Tab.
template <typename Button>
Button* MakeButton(QWidget* form, const char* name, QRect geometry, const QString& text) {
    auto* button = new Button(form);
    Place(button, name, geometry.left(), geometry.top(), geometry.width(), geometry.height());
    button->setText(text);
    button->setFont(DesignFont(kTahoma, kDesignedPixels));
    button->setFocusPolicy(Qt::ClickFocus);
    return button;
}

QToolButton* MakePictureButton(QWidget* form, const char* name, QRect geometry, const QString& text,
                               const QString& picture) {
    auto* button = MakeButton<QToolButton>(form, name, geometry, text);
    const QSize pictureSize(32, 32);
    button->setIcon(QIcon(RenderPicture(picture, pictureSize)));
    button->setIconSize(pictureSize);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return button;
}

}  // namespace

void TFormMain::CreateControls(TPortLister listPorts) {
    setObjectName("FormMain");
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(632, 428);
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    screen()->availableGeometry()));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kSilver);
    palette.setColor(QPalette::Button, kSilver);
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(DesignFont("MS Sans Serif", kDesignedPixels));

    Label1 = MakeNavyLabel(this, "Label1", {13, 11, 78, 15}, "Serial Device:");
    CmbComPort =
        StyleSelector(new TPortSelector(std::move(listPorts), this), "CmbComPort", {82, 7, 63, 21});
    Label3 = MakeNavyLabel(this, "Label3", {149, 11, 78, 15}, "Speed:");
    QStringList speeds;
    for (const int speed : kLineSpeeds) speeds << QString::number(speed);
    CmbSpeed = MakeSelector(this, "CmbSpeed", {186, 7, 77, 21}, speeds);
    CmbSpeed->setMaxVisibleItems(10);
    Label6 = MakeNavyLabel(this, "Label6", {269, 11, 26, 15}, "bps");
    Label4 = MakeNavyLabel(this, "Label4", {382, 11, 78, 15}, "Buffer size:");
    CmbBufferSize =
        MakeSelector(this, "CmbBufferSize", {441, 7, 64, 21},
                     {"512", "1024", "2048", "4096", "8192", "16384", "32768", "65535"});

    ListBox1 = new TLogList(this);
    Place(ListBox1, "ListBox1", 8, 33, 497, 207);
    ListBox1->setFrameStyle(QFrame::Box | QFrame::Plain);
    ListBox1->setFont(DesignFont("Courier New", 9));
    ListBox1->setFocusPolicy(Qt::StrongFocus);

    ProgressBar1 = new QProgressBar(this);
    Place(ProgressBar1, "ProgressBar1", 8, 241, 497, 21);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    LblPerCent = MakeNavyLabel(this, "LblPerCent", {512, 244, 17, 13}, "0%");
    LblPerCent->adjustSize();

    CmdGetFile =
        MakePictureButton(this, "CmdGetFile", {512, 34, 99, 62}, "Get File", kGetFilePicture);
    CmdPutFile =
        MakePictureButton(this, "CmdPutFile", {512, 97, 99, 62}, "Put File", kPutFilePicture);
    ChkAutoLoader =
        MakeButton<QCheckBox>(this, "ChkAutoLoader", {511, 168, 113, 16}, "CODE AutoLoader");
    ChkAutoLoader->setChecked(false);
    CmdExit = MakeButton<QPushButton>(this, "CmdExit", {512, 197, 99, 43}, "Exit");
    CmdExit->setAutoDefault(false);

    Image1 = new QLabel(this);
    Place(Image1, "Image1", 8, 262, 137, 127);
    Image1->setPixmap(RenderPicture(kDecorationPicture, Image1->size()));

    Label5 = MakeLabel(this, "Label5", {148, 261, 493, 116}, kInstructions.join("\n"),
                       DesignFont(kTahoma, kDesignedPixels), QColor(0x80, 0x00, 0x00));
    Label5->setWordWrap(true);

    Bevel1 = new TBevel(this);
    Place(Bevel1, "Bevel1", 148, 365, 469, 9);

    Label9 = MakeLabel(this, "Label9", {148, 374, 44, 22}, "Dazov",
                       DesignFont("Times New Roman", 19, true, true), QColor(0x03, 0x76, 0x7C));
    Label9->adjustSize();

    Label7 = MakeLabel(this, "Label7", {324, 382, 292, 18},
                       "This program is still *ALPHA* use at your own risk",
                       DesignFont(kTahoma, kDesignedPixels, true), QColor(0x00, 0x40, 0x00));
    Label7->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label7->setWordWrap(true);

    Label8 = MakeLabel(this, "Label8", {148, 397, 493, 26}, Credits().join("\n"),
                       DesignFont(kTahoma, kDesignedPixels), QColor(0x00, 0x00, 0xA0));
    Label8->setWordWrap(true);

    // Pictures, labels and the bevel lie on the window itself, beneath every other control.
    for (QWidget* drawn :
         std::initializer_list<QWidget*>{Label1, Label3, Label6, Label4, LblPerCent, Image1, Label5,
                                         Bevel1, Label9, Label7, Label8}) {
        drawn->lower();
    }

    setTabOrder(CmbComPort, CmbSpeed);
    setTabOrder(CmbSpeed, CmbBufferSize);
    setTabOrder(CmbBufferSize, ListBox1);
    CmbComPort->setFocus();
}
