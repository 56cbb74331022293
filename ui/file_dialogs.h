#pragma once

#include <optional>
#include <string>

#include "message_boxes.h"

class QWidget;

// Asks the user for the file of a transfer, or for a picture's file. Tests answer these
// without a person.
class IFileDialogs {
  public:
    virtual ~IFileDialogs() = default;
    // The name to store a received block under, or nothing when the user cancels.
    virtual std::optional<std::string> AskSaveFileName(QWidget* parent) = 0;
    // The file to send, or nothing when the user cancels.
    virtual std::optional<std::string> AskOpenFileName(QWidget* parent) = 0;
    // The PNG file to save a picture in, suggested first; nothing when the user cancels.
    virtual std::optional<std::string> AskPngFileName(QWidget* parent,
                                                      const std::string& suggested) = 0;
    // The microdrive, 1 to 8, whose cartridge is read; nothing when the user cancels.
    virtual std::optional<int> AskCartridgeDrive(QWidget* parent) = 0;
};

// The save and open dialogs on the screen.
class TQtFileDialogs : public IFileDialogs {
  public:
    explicit TQtFileDialogs(IMessageBoxes& boxes);

    std::optional<std::string> AskSaveFileName(QWidget* parent) override;
    std::optional<std::string> AskOpenFileName(QWidget* parent) override;
    std::optional<std::string> AskPngFileName(QWidget* parent,
                                              const std::string& suggested) override;
    std::optional<int> AskCartridgeDrive(QWidget* parent) override;

  private:
    IMessageBoxes& boxes_;
};
