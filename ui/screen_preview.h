#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "file_dialogs.h"
#include "message_boxes.h"

class QPushButton;
class TScreenView;

// A window of its own for one screen, captioned with the name of the file it came from,
// with "Save as PNG…" below the picture. It is not modal and deletes itself when closed.
class TScreenPreview : public QWidget {
    Q_OBJECT
  public:
    // path names the file the screen came from: the caption and the suggested PNG file.
    TScreenPreview(std::vector<std::uint8_t> screen, const std::string& path, IFileDialogs& dialogs,
                   IMessageBoxes& boxes, QWidget* parent);

    // Asks for a file name and writes the still picture there, at its own size.
    void CmdSavePngClick();

  private:
    std::vector<std::uint8_t> screen_;
    std::string path_;
    IFileDialogs& dialogs_;
    IMessageBoxes& boxes_;
    TScreenView* ScreenView = nullptr;
    QPushButton* CmdSavePng = nullptr;
};
