#pragma once

#include <QComboBox>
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
class TPortSelector : public QComboBox {
  public:
    TPortSelector(TPortLister listPorts, QWidget* parent);

    void Refresh();
    void showPopup() override;

  private:
    void ShowChosenDetails();

    TPortLister listPorts_;
};
