#pragma once

#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "byte_streams.h"
#include "fakes.h"
#include "transfer_state.h"
#include "ui_fakes.h"
#include "unit1a.h"

// The test's serial link, used by the window's transfers on their own thread: bytes
// delivered by the test come in as they would on a port, and the test can wait until the
// transfer has taken them all and waits for more. onWrite runs on the transfers' thread
// before each byte a send writes.
class TFormLink : public TFakeLink {
  public:
    bool HandOver(std::uint8_t byte, std::chrono::milliseconds limit) override;
    std::size_t Read(std::uint8_t* buffer, std::size_t maxCount) override;
    bool AwaitInput(std::chrono::milliseconds limit) override;
    void Deliver(const std::vector<std::uint8_t>& bytes);
    // A transfer waits for bytes and has taken every one delivered.
    bool WaitingWithNothingLeft();
    std::function<void()> onWrite;

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    bool waiting_ = false;
};

// Holds a send at a byte (the first by default) until released, so that the test acts in
// the window while the send runs; released at the latest when it goes, which must be
// after the send has ended.
class TWriteHold {
  public:
    explicit TWriteHold(TFormLink& link, int atWrite = 0);
    ~TWriteHold();
    TWriteHold(const TWriteHold&) = delete;
    TWriteHold& operator=(const TWriteHold&) = delete;

    // Waits, without running the window's events, until the send is held; false after 30 s.
    bool WaitUntilHeld();
    void Release();

  private:
    TFormLink& link_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int writes_ = 0;
    bool held_ = false;
    bool released_ = false;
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
    // Waits (running the window's events) until the transfer that runs waits for bytes it
    // has not had, or has ended, and the window has shown everything it was told.
    void Settle();
    // Waits until the transfer that runs has ended and the window has shown how.
    void WaitForTransferEnd();
    // Hands the stream to the port in pieces of at most chunk bytes, each taken by the
    // receive before the next comes, as receive events of that size.
    void Receive(const std::vector<std::uint8_t>& stream, std::size_t chunk);

    TTransferState state;
    TFormLink link;
    TFixedClock clock;
    TScriptedDialogs dialogs;
    TRecordingBoxes boxes;
    // What the port list reads each time it is opened; each port's detail is its path.
    std::vector<TListedPort> listedPorts;
    std::unique_ptr<TFormMain> form;
};

// The stream of SAVE *"b" CODE start,length, with made-up data bytes.
Bytes CodeStream(std::uint16_t start, std::uint16_t length);
