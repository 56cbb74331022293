/*
 * Registers Wine's Tahoma files when present, and builds fonts sized in pixels, so sizes do not
 * change with the screen's dots per inch.
 */
#include "design_fonts.h"

#include <QFile>
#include <QFontDatabase>

void AddDesignFonts() {
    for (const char* file :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        // A file that is not there is skipped without a message.
        if (QFile::exists(file)) QFontDatabase::addApplicationFont(file);
    }
}

QFont DesignFont(const QString& family, int pixelSize, bool bold, bool italic) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
