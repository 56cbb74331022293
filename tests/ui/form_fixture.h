#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "byte_streams.h"
#include "fakes.h"
#include "transfer_state.h"
#include "ui_fakes.h"
#include "unit1a.h"

// The test's serial link; onWrite runs before each byte a send writes, as if the user
// acted in the middle of the send.
class TFormLink : public TFakeLink {
  public:
    bool HandOver(std::uint8_t byte, std::chrono::milliseconds limit) override;
    std::function<void()> onWrite;
};

// A real window on the offscreen platform, with a link, clock, dialogs and message boxes
// that the test controls.
struct TFormFixture {
    explicit TFormFixture(const std::vector<std::string>& ports = {"ttyUSB0", "ttyUSB1"},
                          TConversions conversions = {});

    // The control of that name, as the designed class.
    template <typename Control>
    Control* Find(const char* name) const {
        return form->findChild<Control*>(name);
    }
    // Shows the window and makes it the active one, so that keys reach its focus.
    void ShowActive();
    // The log's lines, and their messages after the date and time.
    std::vector<QString> LogLines() const;
    std::vector<std::string> LogMessages() const;
    QString Percent() const;

    TTransferState state;
    TFormLink link;
    TFixedClock clock;
    TScriptedDialogs dialogs;
    TRecordingBoxes boxes;
    std::unique_ptr<TFormMain> form;
};

// The stream of SAVE *"b" CODE start,length, with made-up data bytes.
Bytes CodeStream(std::uint16_t start, std::uint16_t length);
