#pragma once

#include <QComboBox>
#include <QFont>
#include <functional>
#include <string>
#include <vector>

// A port as the port list shows it: its name, and what the system knows of it, a fact a line.
struct TListedPort {
    std::string name;
    std::vector<std::string> details;
};
using TPortLister = std::function<std::vector<TListedPort>()>;

// The port list (CmbComPort). It is read again each time the user opens it, so an adapter
// plugged in after the start appears; the chosen port stays chosen while it is listed.
// Pointing at an entry, or at the closed list, shows what the system knows of that port.
// The closed list is narrow: a chosen name too long for it is drawn in a smaller font, so
// that "tty0NCa" and "tty0NCb" never look alike, and one still too long loses letters from
// its middle, so that its end shows ("tty00NEW1", "tty00NEW2"). The open list keeps the
// given font.
class TPortSelector : public QComboBox {
  public:
    TPortSelector(TPortLister listPorts, QWidget* parent);

    void Refresh();
    void showPopup() override;

  protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowChosen();
    void FitChosenName();
    int NameRoom();

    TPortLister listPorts_;
    QFont givenFont_;
    bool fitting_ = false;
};
