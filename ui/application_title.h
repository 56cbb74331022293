#pragma once

// The program's title: the caption of the error box and the name the desktop knows it by.
inline constexpr char kApplicationTitle[] = "Zx Spectrum Transfer Program";
