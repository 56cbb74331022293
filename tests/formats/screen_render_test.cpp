// The screen renderer on small hand-made screens whose right picture is known without the
// code: where each bitmap byte lands, the colours of the attributes, flash and the border.
#include "screen_render.h"

#include <gtest/gtest.h>

#include "block_header.h"
#include "byte_streams.h"
#include "errors.h"
#include "screen_bytes.h"

namespace {

constexpr std::size_t kAttributes = 6144;
constexpr TRgb kBlack{0x00, 0x00, 0x00};
constexpr TRgb kWhite{0xD7, 0xD7, 0xD7};

TScreenPicture Filled(int width, int height, TRgb colour) {
    TScreenPicture picture{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        picture.rgb.insert(picture.rgb.end(), {colour.red, colour.green, colour.blue});
    }
    return picture;
}

void Paint(TScreenPicture& picture, int left, int top, int width, int height, TRgb colour) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            std::uint8_t* pixel = picture.rgb.data() + (y * picture.width + x) * 3;
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
        }
    }
}

// Whole pictures compared; a difference is reported by its first pixel.
::testing::AssertionResult SamePicture(const TScreenPicture& actual,
                                       const TScreenPicture& expected) {
    if (actual.width != expected.width || actual.height != expected.height) {
        return ::testing::AssertionFailure()
               << "size " << actual.width << "x" << actual.height << ", expected " << expected.width
               << "x" << expected.height;
    }
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const TRgb got = actual.At(x, y);
            const TRgb want = expected.At(x, y);
            if (got != want) {
                return ::testing::AssertionFailure()
                       << "first difference at (" << x << ", " << y << "): " << int{got.red} << ","
                       << int{got.green} << "," << int{got.blue} << ", expected " << int{want.red}
                       << "," << int{want.green} << "," << int{want.blue};
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(ScreenRenderTest, EachBitmapByteLandsOnItsThirdRowAndLine) {
    // Offsets in the display file, worked out by hand from 010T TSSS LLLC CCCC.
    struct Case {
        std::size_t offset;
        std::uint8_t bits;
        int x;
        int y;
    };
    const Case cases[] = {
        {0x0000, 0x80, 0, 0},      // top left
        {0x001F, 0x01, 255, 0},    // top right
        {0x0100, 0x80, 0, 1},      // scan line 1 of the first character row
        {0x0020, 0x80, 0, 8},      // character row 1, scan line 0
        {0x07E0, 0x80, 0, 63},     // last line of the first third
        {0x0800, 0x80, 0, 64},     // second third
        {0x1000, 0x80, 0, 128},    // last third
        {0x0A45, 0x10, 43, 82},    // third 1, scan line 2, row 2, column 5, fourth pixel
        {0x17FF, 0x01, 255, 191},  // bottom right
        {0x10E0, 0x01, 7, 184},    // last third, row 7, scan line 0, column 0, last pixel
    };
    for (const Case& c : cases) {
        Bytes screen = BlankScreen(0x07);  // white ink on black paper
        screen[c.offset] = c.bits;
        TScreenPicture expected = Filled(kScreenWidth, kScreenHeight, kBlack);
        Paint(expected, c.x, c.y, 1, 1, kWhite);
        EXPECT_TRUE(SamePicture(RenderScreen(screen), expected)) << "offset " << c.offset;
    }
}

TEST(ScreenRenderTest, AttributesGiveInkPaperAndBrightColours) {
    // The cell at column 17, row 13 (pixels 136..143, 104..111): its left half ink, its
    // right half paper; every other cell black on black.
    struct Case {
        std::uint8_t attribute;
        TRgb ink;
        TRgb paper;
    };
    const Case cases[] = {
        {0x07, kWhite, kBlack},
        {0x38, kBlack, kWhite},
        {0x01, {0x00, 0x00, 0xD7}, kBlack},              // blue
        {0x02, {0xD7, 0x00, 0x00}, kBlack},              // red
        {0x03, {0xD7, 0x00, 0xD7}, kBlack},              // magenta
        {0x04, {0x00, 0xD7, 0x00}, kBlack},              // green
        {0x05, {0x00, 0xD7, 0xD7}, kBlack},              // cyan
        {0x06, {0xD7, 0xD7, 0x00}, kBlack},              // yellow
        {0x29, {0x00, 0x00, 0xD7}, {0x00, 0xD7, 0xD7}},  // blue on cyan
        {0x41, {0x00, 0x00, 0xFF}, kBlack},              // bright blue; bright black stays black
        {0x7A, {0xFF, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}},  // bright red on bright white
        {0x50, kBlack, {0xFF, 0x00, 0x00}},              // bright red paper
        {0x66, {0xFF, 0xFF, 0x00}, {0x00, 0xFF, 0x00}},  // bright yellow on bright green
    };
    const std::size_t cell = 13 * 32 + 17;
    for (const Case& c : cases) {
        Bytes screen = BlankScreen(0x00);
        screen[kAttributes + cell] = c.attribute;
        // Pixel lines 104..111: third 1, row 5, scan lines 0..7.
        for (std::size_t line = 0; line < 8; ++line) screen[0x08B1 + line * 0x100] = 0xF0;
        TScreenPicture expected = Filled(kScreenWidth, kScreenHeight, kBlack);
        Paint(expected, 136, 104, 4, 8, c.ink);
        Paint(expected, 140, 104, 4, 8, c.paper);
        EXPECT_TRUE(SamePicture(RenderScreen(screen), expected))
            << "attribute " << int{c.attribute};
    }
}

TEST(ScreenRenderTest, FlashingCellsSwapInkAndPaperInTheSecondPhaseOnly) {
    // Cell 0 flashes white ink on blue paper, cell 1 is the same without flash; both have
    // their left half set.
    Bytes screen = BlankScreen(0x00);
    screen[kAttributes] = 0x8F;
    screen[kAttributes + 1] = 0x0F;
    for (std::size_t line = 0; line < 8; ++line) {
        screen[line * 0x100] = 0xF0;
        screen[line * 0x100 + 1] = 0xF0;
    }
    const TRgb blue{0x00, 0x00, 0xD7};
    TScreenPicture still = Filled(kScreenWidth, kScreenHeight, kBlack);
    Paint(still, 0, 0, 4, 8, kWhite);
    Paint(still, 4, 0, 4, 8, blue);
    Paint(still, 8, 0, 4, 8, kWhite);
    Paint(still, 12, 0, 4, 8, blue);
    TScreenPicture swapped = still;
    Paint(swapped, 0, 0, 4, 8, blue);
    Paint(swapped, 4, 0, 4, 8, kWhite);

    EXPECT_TRUE(SamePicture(RenderScreen(screen), still));
    TRenderOptions second;
    second.secondFlashPhase = true;
    EXPECT_TRUE(SamePicture(RenderScreen(screen, second), swapped));
    EXPECT_TRUE(HasFlashingCells(screen));
    screen[kAttributes] = 0x0F;
    EXPECT_FALSE(HasFlashingCells(screen));
}

TEST(ScreenRenderTest, TheBorderSurroundsThePictureInItsColour) {
    Bytes screen = BlankScreen(0x38);
    screen[0] = 0x80;
    struct Case {
        int colour;
        int width;
        TRgb rgb;
    };
    const Case cases[] = {
        {2, kDefaultBorderWidth, {0xD7, 0x00, 0x00}},
        {5, 4, {0x00, 0xD7, 0xD7}},
        {0, 0, kBlack},
    };
    for (const Case& c : cases) {
        TRenderOptions options;
        options.borderColour = c.colour;
        options.borderWidth = c.width;
        TScreenPicture expected =
            Filled(kScreenWidth + 2 * c.width, kScreenHeight + 2 * c.width, c.rgb);
        Paint(expected, c.width, c.width, kScreenWidth, kScreenHeight, kWhite);
        Paint(expected, c.width, c.width, 1, 1, kBlack);
        EXPECT_TRUE(SamePicture(RenderScreen(screen, options), expected)) << c.colour;
    }
}

TEST(ScreenRenderTest, RefusesWhatIsNotAScreenOrAColour) {
    const Bytes screen = BlankScreen(0x38);
    struct Case {
        Bytes bytes;
        int border;
        const char* message;
    };
    const Case cases[] = {
        {Bytes(6911), 0, "A screen holds 6912 bytes, not 6911"},
        {Bytes(6913), 0, "A screen holds 6912 bytes, not 6913"},
        {screen, 8, "The border colour must be 0 to 7, not 8"},
        {screen, -1, "The border colour must be 0 to 7, not -1"},
    };
    for (const Case& c : cases) {
        TRenderOptions options;
        options.borderColour = c.border;
        try {
            RenderScreen(c.bytes, options);
            ADD_FAILURE() << c.message;
        } catch (const TransferError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
