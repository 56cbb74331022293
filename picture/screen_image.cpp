/*
 * Renders a Spectrum screen with RenderScreen and turns the RGB picture into a QImage. From there
 * it is either enlarged by whole pixels and written as a PNG, or shrunk with smoothing into a
 * thumbnail. SaveScreenPng writes through QSaveFile and turns every failure into a TransferError
 * that names the path.
 */
#include "screen_image.h"

#include <QFile>
#include <QImageWriter>
#include <QSaveFile>

#include "errors.h"

namespace {

[[noreturn]] void ThrowPngError(const std::string& path, const QString& reason) {
    throw TransferError("Cannot write PNG file \"" + path + "\": " + reason.toStdString());
}

}  // namespace

QImage ToImage(const TScreenPicture& picture) {
    // The image is copied out of the picture's rows, which have no padding.
    return QImage(picture.rgb.data(), picture.width, picture.height, picture.width * 3,
                  QImage::Format_RGB888)
        .copy();
}

QImage ScaledUp(const QImage& image, int scale) {
    // FastTransformation repeats each pixel, so a w by h image at scale 3 becomes 3w by 3h with
    // hard edges.
    return image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void SaveScreenPng(const std::string& path, std::span<const std::uint8_t> screen,
                   const TRenderOptions& options, int scale) {
    // The scale is checked before anything is rendered or opened, so a bad scale leaves no file
    // behind.
    if (scale < 1 || scale > kLargestScale) {
        throw TransferError("The scale must be 1 to " + std::to_string(kLargestScale) + ", not " +
                            std::to_string(scale));
    }
    const QImage image = ScaledUp(ToImage(RenderScreen(screen, options)), scale);
    QSaveFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::WriteOnly)) ThrowPngError(path, file.errorString());
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) ThrowPngError(path, writer.errorString());
    // Only commit replaces the target; a QSaveFile that is never committed discards its temporary,
    // so an earlier PNG stays as it was.
    if (!file.commit()) ThrowPngError(path, file.errorString());
}

QImage ScreenThumbnail(std::span<const std::uint8_t> screen, int width) {
    // Integer division rounds the height down, as in width 65 giving 48.
    return ToImage(RenderScreen(screen))
        .scaled(width, width * kScreenHeight / kScreenWidth, Qt::IgnoreAspectRatio,
                Qt::SmoothTransformation);
}
