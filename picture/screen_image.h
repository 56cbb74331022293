#pragma once

#include <QImage>
#include <cstdint>
#include <span>
#include <string>

#include "screen_render.h"

// A PNG may enlarge the picture up to this many times.
inline constexpr int kLargestScale = 16;

// The rendered picture as a Qt image.
QImage ToImage(const TScreenPicture& picture);

// Every pixel as a square of scale x scale pixels: enlarged without smoothing.
QImage ScaledUp(const QImage& image, int scale);

// Renders the screen with the options, enlarges it scale times (1 to kLargestScale) and
// writes it as a PNG file, replacing an existing one only once the new one is complete.
// Throws TransferError with a message for the user when it cannot.
void SaveScreenPng(const std::string& path, std::span<const std::uint8_t> screen,
                   const TRenderOptions& options, int scale);

// A small, smoothed picture of the screen (first flash phase, no border) for a row of a
// list: width pixels wide, three quarters of that high.
QImage ScreenThumbnail(std::span<const std::uint8_t> screen, int width = 64);
