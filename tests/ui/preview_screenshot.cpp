// Draws a screen preview window, with a picture made here, into a PNG on Qt's offscreen
// platform, for the README. Usage: dazov_preview_screenshot FILE.png
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>

#include "screen_bytes.h"
#include "screen_preview.h"
#include "screenshot_tool.h"
#include "ui_fakes.h"

namespace {

constexpr std::uint8_t kBright = 0x40;
constexpr std::uint8_t kFlash = 0x80;

std::uint8_t Attribute(int ink, int paper, std::uint8_t extra = 0) {
    return static_cast<std::uint8_t>(extra | paper << 3 | ink);
}

// Black drawing on white, in whole pixels, as a 256 x 192 picture.
QImage Drawing() {
    QImage image(256, 192, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(Qt::black);
    QFont title("DejaVu Sans", 1, QFont::Bold);
    title.setPixelSize(40);
    title.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(title);
    painter.drawText(QRect(0, 4, 256, 48), Qt::AlignCenter, "Dazov");
    QFont small("DejaVu Sans Mono", 1);
    small.setPixelSize(8);
    small.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(small);
    painter.drawText(QRect(8, 88, 240, 8), Qt::AlignLeft, "SAVE *\"b\" SCREEN$");
    painter.drawText(QRect(8, 104, 240, 8), Qt::AlignLeft, "FLASH");
    painter.drawEllipse(QPoint(64, 148), 34, 34);
    painter.drawEllipse(QPoint(64, 148), 20, 20);
    return image;
}

// The picture: a title, the sixteen colours, flashing text, circles and stripes.
Bytes Screen() {
    Bytes screen = BlankScreen(Attribute(0, 7));
    const QImage drawing = Drawing();
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            if (qGray(drawing.pixel(x, y)) < 128) SetInkPixel(screen, x, y);
        }
    }
    for (int column = 0; column < 32; ++column) {
        for (int row = 0; row < 6; ++row) SetAttribute(screen, column, row, Attribute(1, 6));
        // The eight colours, normal and bright.
        SetAttribute(screen, column, 7, Attribute(0, column / 4));
        SetAttribute(screen, column, 8, Attribute(0, column / 4, kBright));
    }
    for (int column = 1; column < 7; ++column) {
        SetAttribute(screen, column, 13, Attribute(7, 2, kFlash | kBright));
    }
    // Red, yellow, green and cyan stripes across the bottom right corner: each cell holds
    // the edge between two stripes, the lower one in ink.
    const int stripes[] = {7, 2, 6, 4, 5, 7};
    for (int row = 12; row < 24; ++row) {
        for (int column = 12; column < 32; ++column) {
            const int stripe = column + row - 41;
            if (stripe < 0 || stripe >= 5) continue;
            SetAttribute(screen, column, row, Attribute(stripes[stripe + 1], stripes[stripe]));
            for (int y = 0; y < 8; ++y) {
                for (int x = 8 - y; x < 8; ++x) SetInkPixel(screen, column * 8 + x, row * 8 + y);
            }
        }
    }

    return screen;
}

}  // namespace

int main(int argc, char** argv) {
    return RunScreenshotTool(argc, argv, [] {
        TScriptedDialogs dialogs;
        TRecordingBoxes boxes;
        TScreenPreview preview(Screen(), "/home/user/dazov.tap", dialogs, boxes, nullptr);
        preview.show();
        QApplication::processEvents();
        return preview.grab();
    });
}
