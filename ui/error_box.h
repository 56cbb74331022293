#pragma once

#include <exception>
#include <string>

#include "message_boxes.h"

// The text of the error box: a full stop is added when the message's last character sorts
// after "." (a letter or a digit), so a message ending in ")" or "." stays as it is.
std::string ErrorBoxText(const std::string& message);

// The one place where an error that escaped a window, key or button handler is shown: a
// modal box with the error icon, the program's title as caption and an OK button.
void ShowErrorBox(IMessageBoxes& boxes, QWidget* parent, const std::string& message);

// Runs a handler on behalf of Qt's event loop. Whatever it throws ends in the error box and
// the program goes on, so no exception ever travels through Qt's own code.
template <typename Handler>
void RunHandler(IMessageBoxes& boxes, QWidget* parent, Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorBox(boxes, parent, error.what());
    } catch (...) {
        ShowErrorBox(boxes, parent, "Unknown error");
    }
}
