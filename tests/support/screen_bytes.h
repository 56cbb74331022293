#pragma once

#include "byte_streams.h"

// Screen bytes built pixel by pixel. The display file's layout is worked out here on its
// own, so tests that draw this way do not borrow it from the renderer they check.
Bytes BlankScreen(std::uint8_t attribute);
void SetInkPixel(Bytes& screen, int x, int y);
void SetAttribute(Bytes& screen, int column, int row, std::uint8_t attribute);
