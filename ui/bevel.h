#pragma once

#include <QWidget>

// A lowered line along the bottom edge of its rectangle: a shadow line above a light one.
class TBevel : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
