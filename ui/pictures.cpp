/*
 * Renders an SVG resource over the whole of a transparent pixmap of the given size.
 */
#include "pictures.h"

#include <QPainter>
#include <QSvgRenderer>

QPixmap RenderPicture(const QString& resource, const QSize& size) {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&picture);
    renderer.render(&painter);
    return picture;
}
