/*
 * Shows the modal dialogs that pick a transfer file or a PNG file, each built by a Make function
 * that is given the shared message boxes, and the prompt for a microdrive number. Every answer is
 * empty when the user backs out.
 */
#include "file_dialogs.h"

#include <QInputDialog>

#include "transfer_file_dialog.h"

namespace {

// Any result other than Accepted, such as Escape or closing the window, yields nothing instead of
// a path.
std::optional<std::string> Ask(TTransferFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.ChosenPath();
}

}  // namespace

TQtFileDialogs::TQtFileDialogs(IMessageBoxes& boxes) : boxes_(boxes) {}

std::optional<std::string> TQtFileDialogs::AskSaveFileName(QWidget* parent) {
    return Ask(*MakeSaveDialog(parent, boxes_));
}

std::optional<std::string> TQtFileDialogs::AskOpenFileName(QWidget* parent) {
    return Ask(*MakeOpenDialog(parent, boxes_));
}

std::optional<std::string> TQtFileDialogs::AskPngFileName(QWidget* parent,
                                                          const std::string& suggested) {
    return Ask(*MakePngDialog(parent, boxes_, suggested));
}

std::optional<int> TQtFileDialogs::AskCartridgeDrive(QWidget* parent) {
    bool chosen = false;
    // The prompt starts at 1 and is limited to 1 through 8 in steps of 1; chosen stays false when
    // the user cancels.
    const int drive = QInputDialog::getInt(
        parent, "Microdrive cartridge", "Read the cartridge in microdrive:", 1, 1, 8, 1, &chosen);
    if (!chosen) return std::nullopt;
    return drive;
}
