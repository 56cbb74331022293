#pragma once

#include <chrono>
#include <functional>

// Runs the event loop until done() holds or the time-out has passed; returns done().
bool RunEventsUntil(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs the event loop for the given time.
void RunEventsFor(std::chrono::milliseconds time);
