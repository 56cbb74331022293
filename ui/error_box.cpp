/*
 * Finishes an error message with a full stop and shows it in the program's error box.
 */
#include "error_box.h"

#include "application_title.h"

std::string ErrorBoxText(const std::string& message) {
    // Compared as unsigned, so UTF-8 bytes sort above '.' and get a full stop too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void ShowErrorBox(IMessageBoxes& boxes, QWidget* parent, const std::string& message) {
    boxes.ShowError(parent, kApplicationTitle, QString::fromStdString(ErrorBoxText(message)));
}
