// Screen previews from the activity log: a double-click on a line naming a file with a
// screen opens one, other lines open nothing; the picture is enlarged by whole factors
// without smoothing and flashes live; "Save as PNG…" writes what the renderer drew.
#include "screen_preview.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "form_fixture.h"
#include "screen_image.h"
#include "screen_view.h"
#include "standard_conversions.h"
#include "temp_dir.h"

namespace {

const QRgb kSurround = qRgb(0x30, 0x30, 0x30);

// Every third and attribute patterned; cells with an attribute of 128 or more flash.
Bytes Screen() {
    return PatternBytes(6912, 5, 3);
}

QImage Rendered(const Bytes& screen, bool secondFlashPhase = false) {
    TRenderOptions options;
    options.secondFlashPhase = secondFlashPhase;
    return ToImage(RenderScreen(screen, options)).convertToFormat(QImage::Format_RGB32);
}

// The picture inside a view's drawing: from the first pixel that is not the surround.
QImage PictureIn(const QImage& drawing, QSize size) {
    for (int y = 0; y < drawing.height(); ++y) {
        for (int x = 0; x < drawing.width(); ++x) {
            if (drawing.pixel(x, y) != kSurround) {
                return drawing.copy(QRect(QPoint(x, y), size))
                    .convertToFormat(QImage::Format_RGB32);
            }
        }
    }
    return {};
}

class ScreenPreviewTest : public ::testing::Test {
  protected:
    ScreenPreviewTest() : f({"ttyUSB0"}, StandardConversions()) { f.ShowActive(); }
    ~ScreenPreviewTest() override {
        for (TScreenPreview* preview : Previews()) delete preview;
    }

    std::vector<TScreenPreview*> Previews() const {
        const QList<TScreenPreview*> found = f.form->findChildren<TScreenPreview*>();
        return {found.begin(), found.end()};
    }

    void Receive(const std::string& path, const Bytes& stream) {
        f.dialogs.saveAnswers.push_back(path);
        f.form->CmdGetFileClick();
        f.Settle();
        f.Receive(stream, stream.size());
    }

    void Send(const std::string& path) {
        f.dialogs.openAnswers.push_back(path);
        f.form->CmdPutFileClick();
        f.WaitForTransferEnd();
    }

    // The row of the last log line whose message is text.
    int RowOf(const std::string& text) const {
        const std::vector<std::string> messages = f.LogMessages();
        for (int row = static_cast<int>(messages.size()) - 1; row >= 0; --row) {
            if (messages[row] == text) return row;
        }
        return -1;
    }

    void DoubleClick(int row) {
        auto* list = f.Find<QListWidget>("ListBox1");
        QListWidgetItem* item = list->item(row);
        ASSERT_NE(item, nullptr);
        list->scrollToItem(item);
        // Qt's item views take a double-click only on the item the button went down on.
        const QPoint centre = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    }

    // Opens the preview of the line naming path, as the user does.
    TScreenPreview* OpenPreview(const std::string& path) {
        const std::size_t before = Previews().size();
        DoubleClick(RowOf(path));
        const std::vector<TScreenPreview*> previews = Previews();
        return previews.size() == before + 1 ? previews.back() : nullptr;
    }

    TTempDir dir;
    TFormFixture f;
};

TEST_F(ScreenPreviewTest, OnlyLinesNamingAScreenOpenAPreview) {
    const Bytes screen = Screen();
    const Bytes screenStream = BlockStream(3, 16384, 0xFFFF, 0xFFFF, screen);
    Receive(dir.Path("got.tap"), screenStream);
    Receive(dir.Path("code.snp"), CodeStream(32768, 100));
    WriteBytes(dir.Path("pic.scr"), screen);
    Send(dir.Path("pic.scr"));
    WriteBytes(dir.Path("back.snp"), screenStream);
    Send(dir.Path("back.snp"));

    for (const char* name : {"got.tap", "pic.scr", "back.snp"}) {
        TScreenPreview* preview = OpenPreview(dir.Path(name));
        ASSERT_NE(preview, nullptr) << name;
        EXPECT_TRUE(preview->isVisible());
        EXPECT_FALSE(preview->isModal());
        EXPECT_EQ(preview->windowTitle().toStdString(), name);
    }
    const std::size_t open = Previews().size();
    for (const std::string& message :
         {dir.Path("code.snp"), std::string("Initializing ttyUSB0"),
          std::string("Block Type      : 3"), std::string("Converting to SCR"),
          std::string("Starting Transfer (Put)")}) {
        DoubleClick(RowOf(message));
        EXPECT_EQ(Previews().size(), open) << message;
    }
    // A second look at the same line opens a second window.
    EXPECT_NE(OpenPreview(dir.Path("pic.scr")), nullptr);
}

TEST_F(ScreenPreviewTest, OpensDuringAReceiveButNeverDuringASend) {
    const Bytes screen = Screen();
    WriteBytes(dir.Path("pic.scr"), screen);
    Send(dir.Path("pic.scr"));

    // Halfway through a receive: the preview opens and the receive goes on.
    const Bytes stream = CodeStream(32768, 200);
    f.dialogs.saveAnswers.push_back(dir.Path("code.snp"));
    f.form->CmdGetFileClick();
    f.Settle();
    f.Receive(Bytes(stream.begin(), stream.begin() + 100), 100);
    EXPECT_NE(OpenPreview(dir.Path("pic.scr")), nullptr);
    f.Receive(Bytes(stream.begin() + 100, stream.end()), stream.size());
    EXPECT_EQ(ReadBytes(dir.Path("code.snp")), stream);

    // In the middle of a send the same line opens nothing.
    const std::size_t open = Previews().size();
    const int row = RowOf(dir.Path("pic.scr"));
    TWriteHold hold(f.link, 10);
    f.dialogs.openAnswers.push_back(dir.Path("pic.scr"));
    f.form->CmdPutFileClick();
    ASSERT_TRUE(hold.WaitUntilHeld());
    f.form->ListBox1DblClick(row);
    hold.Release();
    f.WaitForTransferEnd();
    EXPECT_EQ(Previews().size(), open);
}

TEST_F(ScreenPreviewTest, ShowsThePictureInWholeMultiplesAndFlashesLive) {
    const Bytes screen = Screen();
    WriteBytes(dir.Path("pic.scr"), screen);
    Send(dir.Path("pic.scr"));
    TScreenPreview* preview = OpenPreview(dir.Path("pic.scr"));
    ASSERT_NE(preview, nullptr);
    auto* view = preview->findChild<TScreenView*>("ScreenView");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    EXPECT_EQ(view->size(), QSize(512, 384));

    // Grown to a little over three times the size: three times, pixels as sharp squares.
    preview->resize(preview->size() + QSize(300, 220));
    QTRY_COMPARE(view->Scale(), 3);
    const bool phase = view->SecondFlashPhase();
    EXPECT_TRUE(PictureIn(view->grab().toImage(), QSize(768, 576)) ==
                ScaledUp(Rendered(screen, phase), 3));

    // The flashing cells change phase by themselves.
    QTRY_VERIFY_WITH_TIMEOUT(view->SecondFlashPhase() != phase, 2000);
    EXPECT_TRUE(PictureIn(view->grab().toImage(), QSize(768, 576)) ==
                ScaledUp(Rendered(screen, !phase), 3));
}

TEST_F(ScreenPreviewTest, SaveAsPngWritesWhatTheRendererDrew) {
    const Bytes screen = Screen();
    Receive(dir.Path("got.snp"), BlockStream(3, 16384, 0xFFFF, 0xFFFF, screen));
    TScreenPreview* preview = OpenPreview(dir.Path("got.snp"));
    ASSERT_NE(preview, nullptr);
    auto* save = preview->findChild<QPushButton*>("CmdSavePng");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QString::fromUtf8("Save as PNG\u2026"));

    f.dialogs.pngAnswers = {std::nullopt, dir.Path("shot.png"), dir.Path("none/x.png")};
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(f.dialogs.pngSuggested, (std::vector<std::string>{dir.Path("got.snp.png")}));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("shot.png")));

    QTest::mouseClick(save, Qt::LeftButton);
    const QImage png(QString::fromStdString(dir.Path("shot.png")), "PNG");
    EXPECT_TRUE(png.convertToFormat(QImage::Format_RGB32) == Rendered(screen));

    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(
        f.boxes.shown[0].text.toStdString(),
        "Cannot write PNG file \"" + dir.Path("none/x.png") + "\": No such file or directory.");
    EXPECT_EQ(f.boxes.shown[0].parent, preview);
}

}  // namespace
