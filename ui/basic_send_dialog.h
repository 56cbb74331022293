#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>

class QLineEdit;
class QSpinBox;

// A BASIC text before it is sent: the program's name (the file's, editable), the line it
// starts at once loaded (none at first), its lines and bytes, and Send and Cancel.
class TBasicSendDialog : public QDialog {
    Q_OBJECT
  public:
    TBasicSendDialog(QWidget* parent, const std::string& path, const std::string& size);

    std::string Name() const;
    std::optional<std::uint16_t> Autostart() const;

  private:
    QLineEdit* name_;
    QSpinBox* autostart_;
};
