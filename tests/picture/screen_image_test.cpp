// Screens as Qt images without a window: PNG files as the renderer drew them, the errors a
// user sees, and the thumbnail of a list row. No QGuiApplication runs, as in a program
// without a window.
#include "screen_image.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "byte_streams.h"
#include "errors.h"
#include "temp_dir.h"

namespace {

// A screen with something in every third: patterned bitmap, patterned attributes (some
// bright, some flashing).
Bytes PatternedScreen() {
    return PatternBytes(6912, 37, 11);
}

TEST(ScreenImageTest, PngHoldsTheRenderedPictureEnlargedWithoutSmoothing) {
    TTempDir dir;
    const Bytes screen = PatternedScreen();
    struct Case {
        std::optional<int> border;
        int scale;
    };
    const Case cases[] = {{std::nullopt, 1}, {5, 3}, {0, 2}};
    for (const Case& c : cases) {
        TRenderOptions options;
        options.borderColour = c.border;
        const std::string path = dir.Path("screen.png");
        SaveScreenPng(path, screen, options, c.scale);
        const TScreenPicture drawn = RenderScreen(screen, options);
        const QImage png(QString::fromStdString(path), "PNG");
        ASSERT_EQ(png.width(), drawn.width * c.scale);
        ASSERT_EQ(png.height(), drawn.height * c.scale);
        int differences = 0;
        for (int y = 0; y < png.height(); ++y) {
            for (int x = 0; x < png.width(); ++x) {
                const TRgb want = drawn.At(x / c.scale, y / c.scale);
                differences += png.pixel(x, y) != qRgb(want.red, want.green, want.blue);
            }
        }
        EXPECT_EQ(differences, 0) << "scale " << c.scale;
    }
}

TEST(ScreenImageTest, AFailedPngSaysWhyAndLeavesTheOldFile) {
    TTempDir dir;
    const std::string old = dir.Path("old.png");
    WriteBytes(old, {1, 2, 3});
    struct Case {
        std::string path;
        int scale;
        std::string message;
    };
    const Case cases[] = {
        {old, 0, "The scale must be 1 to 16, not 0"},
        {old, 17, "The scale must be 1 to 16, not 17"},
        {dir.Path("none/x.png"), 1,
         "Cannot write PNG file \"" + dir.Path("none/x.png") + "\": No such file or directory"},
    };
    for (const Case& c : cases) {
        try {
            SaveScreenPng(c.path, PatternedScreen(), {}, c.scale);
            ADD_FAILURE() << c.message;
        } catch (const TransferError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    EXPECT_EQ(ReadBytes(old), (Bytes{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("none")));
}

TEST(ScreenImageTest, ThumbnailIsASmallPictureOfTheScreen) {
    // Bright green paper everywhere, ink only in the top left cell.
    Bytes screen(6912, 0);
    std::fill(screen.begin() + 6144, screen.end(), 0x60);
    const QImage thumbnail = ScreenThumbnail(screen);
    EXPECT_EQ(thumbnail.size(), QSize(64, 48));
    EXPECT_EQ(thumbnail.pixel(40, 30), qRgb(0x00, 0xFF, 0x00));
    EXPECT_EQ(ScreenThumbnail(screen, 128).size(), QSize(128, 96));
}

}  // namespace
