#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

// Shows a screen as large as the widget allows in whole multiples of its size, each pixel a
// sharp square, centred on a dark surround. Flashing cells swap ink and paper live.
class TScreenView : public QWidget {
    Q_OBJECT
  public:
    // Throws TransferError when the bytes are not a screen.
    explicit TScreenView(const std::vector<std::uint8_t>& screen, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // How many times the picture is enlarged at the widget's present size.
    int Scale() const;
    // Whether the flashing cells show their second phase, ink and paper swapped.
    bool SecondFlashPhase() const { return secondPhase_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Both phases as rendered, and as last enlarged for painting.
    QImage phases_[2];
    QImage enlarged_[2];
    bool secondPhase_ = false;
    QTimer flashTimer_;
};
