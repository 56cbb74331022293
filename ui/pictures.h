#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The window's pictures, drawn for this program and kept in the binary as SVG.
inline const QString kGetFilePicture = QStringLiteral(":/pictures/get_file.svg");
inline const QString kPutFilePicture = QStringLiteral(":/pictures/put_file.svg");
inline const QString kDecorationPicture = QStringLiteral(":/pictures/decoration.svg");

// The picture drawn at the given size on a transparent background.
QPixmap RenderPicture(const QString& resource, const QSize& size);
