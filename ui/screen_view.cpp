/*
 * Renders the screen once into RGB32 images. A second image, for the swapped flash phase, is made
 * only when some cell flashes, and a timer then toggles between the two phases. Each paint
 * enlarges the current phase by the largest whole factor that fits and caches the result.
 */
#include "screen_view.h"

#include <QPainter>
#include <algorithm>

#include "screen_image.h"
#include "screen_render.h"

namespace {

// A new view shows the picture at twice its size.
constexpr int kFirstScale = 2;
const QColor kSurround(0x30, 0x30, 0x30);

}  // namespace

TScreenView::TScreenView(const std::vector<std::uint8_t>& screen, QWidget* parent)
    : QWidget(parent) {
    // Painted as the backing store holds pixels, so a repaint only copies them.
    phases_[0] = ToImage(RenderScreen(screen)).convertToFormat(QImage::Format_RGB32);
    setMinimumSize(phases_[0].size());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without flashing cells, phases_[1] stays empty and no timer runs, so secondPhase_ stays
    // false.
    if (!HasFlashingCells(screen)) return;
    TRenderOptions swapped;
    swapped.secondFlashPhase = true;
    phases_[1] = ToImage(RenderScreen(screen, swapped)).convertToFormat(QImage::Format_RGB32);
    connect(&flashTimer_, &QTimer::timeout, this, [this] {
        secondPhase_ = !secondPhase_;
        update();
    });
    flashTimer_.start(kFlashPhaseMilliseconds);
}

QSize TScreenView::sizeHint() const {
    return phases_[0].size() * kFirstScale;
}

int TScreenView::Scale() const {
    const QSize picture = phases_[0].size();
    // Takes the largest whole factor that fits both ways, never below 1; e.g. a 100 by 50 picture
    // in a 350 by 120 widget gives min(3, 2) = 2.
    return std::max(1, std::min(width() / picture.width(), height() / picture.height()));
}

void TScreenView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kSurround);
    const int phase = secondPhase_ ? 1 : 0;
    const QSize size = phases_[phase].size() * Scale();
    // The image is enlarged again only when the size changes, so ordinary repaints reuse the
    // cached one.
    if (enlarged_[phase].size() != size) enlarged_[phase] = ScaledUp(phases_[phase], Scale());
    QRect target(QPoint(0, 0), size);
    // Centred in the widget; the surround fill shows in any margin left over.
    target.moveCenter(rect().center());
    painter.drawImage(target.topLeft(), enlarged_[phase]);
}
