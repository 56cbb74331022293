/*
 * Turns the 6912 bytes of a Spectrum screen into an RGB picture, optionally framed by a border.
 * RenderScreen first fills the whole picture with the border colour. Then, for each of the 192
 * pixel lines, it finds that line's bitmap row in the screen's interleaved layout and the
 * attribute row of its cells, and writes each cell's eight pixels in ink or paper. Flashing cells
 * swap ink and paper only when the second phase is asked for.
 */
#include "screen_render.h"

#include <algorithm>
#include <string>
#include <utility>

#include "block_header.h"
#include "errors.h"

namespace {

// 32 bytes per pixel line times 192 lines is 6144 bytes; the 768 attribute bytes follow.
constexpr int kBitmapLength = kScreenWidth / 8 * kScreenHeight;
constexpr int kColumns = kScreenWidth / 8;
constexpr std::uint8_t kNormalLevel = 0xD7;
constexpr std::uint8_t kBrightLevel = 0xFF;
constexpr std::uint8_t kFlashBit = 0x80;
constexpr std::uint8_t kBrightBit = 0x40;

// Offset in the bitmap of pixel line y: address bits 010T TSSS LLLC CCCC for third T,
// scan line S within the character row, character row L within the third, column C.
int BitmapLineOffset(int y) {
    const int third = y >> 6;
    const int characterRow = (y >> 3) & 7;
    const int scanLine = y & 7;
    return (third << 11) | (scanLine << 8) | (characterRow << 5);
}

void CheckScreen(std::span<const std::uint8_t> screen) {
    if (screen.size() != kScreenLength) {
        throw TransferError("A screen holds " + std::to_string(kScreenLength) + " bytes, not " +
                            std::to_string(screen.size()));
    }
}

std::uint8_t* Put(std::uint8_t* pixel, TRgb colour) {
    pixel[0] = colour.red;
    pixel[1] = colour.green;
    pixel[2] = colour.blue;
    return pixel + 3;
}

}  // namespace

TRgb SpectrumColour(int colour, bool bright) {
    const std::uint8_t level = bright ? kBrightLevel : kNormalLevel;
    const auto channel = [&](int bit) -> std::uint8_t { return (colour & bit) != 0 ? level : 0; };
    // Red comes from bit 2, green from bit 4, blue from bit 1: colour 6 gives red and green at
    // 0xD7 and blue at 0.
    return {channel(2), channel(4), channel(1)};
}

TRgb TScreenPicture::At(int x, int y) const {
    const std::uint8_t* pixel = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    return {pixel[0], pixel[1], pixel[2]};
}

TScreenPicture RenderScreen(std::span<const std::uint8_t> screen, const TRenderOptions& options) {
    CheckScreen(screen);
    int border = 0;
    TRgb borderColour;
    if (options.borderColour) {
        if (*options.borderColour < 0 || *options.borderColour > 7) {
            throw TransferError("The border colour must be 0 to 7, not " +
                                std::to_string(*options.borderColour));
        }
        // The border has width only when a colour is given; a negative width counts as none.
        border = std::max(options.borderWidth, 0);
        borderColour = SpectrumColour(*options.borderColour, false);
    }

    TScreenPicture picture;
    picture.width = kScreenWidth + 2 * border;
    picture.height = kScreenHeight + 2 * border;
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    std::uint8_t* pixel = picture.rgb.data();
    if (border > 0) {
        // Fills every pixel; the screen area is overwritten by the loop below.
        for (int i = 0; i < picture.width * picture.height; ++i) pixel = Put(pixel, borderColour);
    }

    for (int y = 0; y < kScreenHeight; ++y) {
        const std::uint8_t* bitmap = screen.data() + BitmapLineOffset(y);
        const std::uint8_t* attributes = screen.data() + kBitmapLength + (y >> 3) * kColumns;
        // Each line's first pixel sits border pixels in from the left and border lines down.
        pixel = picture.rgb.data() +
                (static_cast<std::size_t>(border + y) * picture.width + border) * 3;
        for (int column = 0; column < kColumns; ++column) {
            const std::uint8_t attribute = attributes[column];
            const bool bright = (attribute & kBrightBit) != 0;
            TRgb ink = SpectrumColour(attribute & 7, bright);
            TRgb paper = SpectrumColour((attribute >> 3) & 7, bright);
            if ((attribute & kFlashBit) != 0 && options.secondFlashPhase) std::swap(ink, paper);
            // The most significant bit is the leftmost pixel; shifting the 8-bit mask past bit 0
            // makes it zero and ends the loop after eight pixels.
            for (std::uint8_t bits = bitmap[column], mask = 0x80; mask != 0; mask >>= 1) {
                pixel = Put(pixel, (bits & mask) != 0 ? ink : paper);
            }
        }
    }
    return picture;
}

bool HasFlashingCells(std::span<const std::uint8_t> screen) {
    CheckScreen(screen);
    // Only the attribute bytes, from offset 6144 on, are scanned.
    for (std::size_t i = kBitmapLength; i < screen.size(); ++i) {
        if ((screen[i] & kFlashBit) != 0) return true;
    }
    return false;
}
