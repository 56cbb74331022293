#pragma once

#include <chrono>
#include <functional>

// Runs the event loop until done() holds or the time-out has passed; returns done(). The
// time-out only guards against a hang, so it is long enough for a loaded machine.
bool RunEventsUntil(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Runs the event loop for the given time.
void RunEventsFor(std::chrono::milliseconds time);
