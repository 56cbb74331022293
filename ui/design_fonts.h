#pragma once

#include <QFont>
#include <QString>

// The window is designed in Windows fonts. Debian's Liberation families stand in for
// Courier New and Times New Roman through fontconfig's metric aliases, and Wine's Tahoma
// (package fonts-wine) is registered here from where Debian installs it, since fontconfig
// does not look there. Whatever is still missing falls back to the desktop's fonts.
void AddDesignFonts();

// A font by its designed family and its height in pixels.
QFont DesignFont(const QString& family, int pixelSize, bool bold = false, bool italic = false);
