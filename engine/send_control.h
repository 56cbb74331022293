#pragma once

// Lets a front end stay alive while a send runs and stop it: the send asks between bytes
// and, while a byte waits for the Spectrum, at every step of the wait.
class ISendControl {
  public:
    virtual ~ISendControl() = default;
    // Does what the front end needs meanwhile (redraw, a Cancel button, a signal); false
    // ends the send with "Transfer cancelled".
    virtual bool KeepGoing() = 0;
};

// A send that runs to its end with the front end held: nothing happens between bytes.
class TUninterruptedSend final : public ISendControl {
  public:
    bool KeepGoing() override { return true; }
};
