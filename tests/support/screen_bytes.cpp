/*
 * Draws on a 6912-byte Spectrum screen: 6144 bitmap bytes, then one attribute byte per 8×8 cell,
 * in rows of 32.
 */
#include "screen_bytes.h"

#include <algorithm>

namespace {

constexpr std::size_t kBitmapBytes = 6144;
constexpr std::size_t kScreenBytes = 6912;

}  // namespace

Bytes BlankScreen(std::uint8_t attribute) {
    Bytes screen(kScreenBytes, 0);
    std::fill(screen.begin() + kBitmapBytes, screen.end(), attribute);
    return screen;
}

void SetInkPixel(Bytes& screen, int x, int y) {
    // Line y = 64 * third + 8 * row + scan line lies at 2048 * third + 256 * scan line +
    // 32 * row.
    const int lineAt = 2048 * (y / 64) + 256 * (y % 8) + 32 * (y / 8 % 8);
    screen[lineAt + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

void SetAttribute(Bytes& screen, int column, int row, std::uint8_t attribute) {
    screen[kBitmapBytes + 32 * row + column] = attribute;
}
