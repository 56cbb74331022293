// The one place where errors of the window's handlers are shown.
#include "error_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>

#include "application_title.h"
#include "errors.h"
#include "ui_fakes.h"

namespace {

TEST(ErrorBox, AFullStopIsAddedOnlyAfterACharacterThatSortsAfterIt) {
    // ')' and '-' sort before '.' and get no full stop, and neither does '.' itself, while
    // letters, '5', '/' and a last byte above 0x7F sort after it and get one, so bytes compare
    // unsigned; empty text stays empty.
    const std::pair<std::string, std::string> cases[] = {
        {"x", "x."},
        {"x)", "x)"},
        {"x.", "x."},
        {"Unable to open com port (win error code: 2)",
         "Unable to open com port (win error code: 2)"},
        {"Cannot create \"a.snp\": Permission denied",
         "Cannot create \"a.snp\": Permission denied."},
        {"code 5", "code 5."},
        {"dash -", "dash -"},
        {"slash /", "slash /."},
        {"ends in \xC3\xA9", "ends in \xC3\xA9."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases) EXPECT_EQ(ErrorBoxText(message), shown) << message;
}

TEST(ErrorBox, AHandlerThatThrowsEndsInOneErrorBoxAndTheCallerGoesOn) {
    TRecordingBoxes boxes;
    // A TransferError gets its full stop.
    RunHandler(boxes, nullptr, [] { throw TransferError("Unable to open com port"); });
    // A standard exception ending in ')' keeps its text as it is.
    RunHandler(boxes, nullptr, [] { throw std::runtime_error("disk full)"); });
    // Anything else thrown shows as Unknown error.
    RunHandler(boxes, nullptr, [] { throw 42; });
    bool ran = false;
    // A handler that returns normally shows no box.
    RunHandler(boxes, nullptr, [&] { ran = true; });
    EXPECT_TRUE(ran);
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].text, "Unable to open com port.");
    EXPECT_EQ(boxes.shown[1].text, "disk full)");
    EXPECT_EQ(boxes.shown[2].text, "Unknown error.");
    for (const auto& box : boxes.shown) {
        EXPECT_EQ(box.kind, "error");
        EXPECT_EQ(box.caption, kApplicationTitle);
    }
}

TEST(ErrorBox, TheBoxOnTheScreenHasTheErrorIconTheCaptionOneOkButtonAndIsModal) {
    TQtMessageBoxes boxes;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    QStringList buttons;
    bool modal = false;
    // The timer fires inside the box's modal loop, reads what it shows and clicks OK, so
    // ShowErrorBox can return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        icon = box->icon();
        caption = box->windowTitle();
        text = box->text();
        for (QAbstractButton* button : box->buttons()) buttons << button->text();
        modal = box->windowModality() == Qt::ApplicationModal;
        box->button(QMessageBox::Ok)->click();
    });
    ShowErrorBox(boxes, nullptr, "Unable to open com port");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(caption, kApplicationTitle);
    EXPECT_EQ(text, "Unable to open com port.");
    EXPECT_EQ(buttons, QStringList({"OK"}));
    EXPECT_TRUE(modal);
}

}  // namespace
