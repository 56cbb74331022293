#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The Spectrum's picture: 256 x 192 pixels, each 8 x 8 cell in one ink and one paper colour.
inline constexpr int kScreenWidth = 256;
inline constexpr int kScreenHeight = 192;
// Emulators draw 32 pixels of border around the picture.
inline constexpr int kDefaultBorderWidth = 32;
// Flashing cells swap ink and paper every 16 frames of the 50 Hz display.
inline constexpr int kFlashPhaseMilliseconds = 16 * 1000 / 50;

struct TRgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const TRgb&) const = default;
};

// One of the Spectrum's eight colours (colour index bits: blue 1, red 2, green 4), normal
// or bright.
TRgb SpectrumColour(int colour, bool bright);

// A rendered picture: rows from the top, each pixel three bytes red, green, blue.
struct TScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    TRgb At(int x, int y) const;
    bool operator==(const TScreenPicture&) const = default;
};

struct TRenderOptions {
    // The colour (0 to 7) of a border around the picture; none without it.
    std::optional<int> borderColour;
    int borderWidth = kDefaultBorderWidth;
    // The second phase of flashing cells, ink and paper swapped; a still picture shows the
    // first.
    bool secondFlashPhase = false;
};

// Draws the 6912 bytes of a screen (bitmap, then attributes). Throws TransferError when
// the bytes are not a screen's length or a border colour is not 0 to 7.
TScreenPicture RenderScreen(std::span<const std::uint8_t> screen,
                            const TRenderOptions& options = {});

// Whether any attribute of the screen flashes, so a live view has to change.
bool HasFlashingCells(std::span<const std::uint8_t> screen);
