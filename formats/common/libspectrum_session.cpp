/*
 * Turns libspectrum's one global error callback into a per-thread text, so a reader can explain a
 * failed library call in its own message. StartLibspectrum installs the callback once per process,
 * and SetLibspectrumComplaint sets a default text that any later complaint replaces.
 */
#include "libspectrum_session.h"

#include <libspectrum.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

thread_local std::string lastComplaint;

libspectrum_error KeepComplaint(libspectrum_error error, const char* format, va_list ap) {
    // Warnings return at once, so they never overwrite the last error's text.
    if (error == LIBSPECTRUM_ERROR_WARNING) return LIBSPECTRUM_ERROR_NONE;
    std::array<char, 256> text{};
    std::vsnprintf(text.data(), text.size(), format, ap);
    // Its messages start with the name of the routine that found the fault.
    std::string message = text.data();
    const std::size_t colon = message.find(": ");
    // Only a one-word prefix is dropped: "read_block: bad length" becomes "bad length", but in
    // "bad length: 3" a space comes before the colon and the text is kept whole.
    if (colon != std::string::npos && message.find(' ') > colon) message.erase(0, colon + 2);
    lastComplaint = message;
    return LIBSPECTRUM_ERROR_NONE;
}

}  // namespace

void StartLibspectrum() {
    static std::once_flag started;
    std::call_once(started, [] {
        libspectrum_error_function = KeepComplaint;
        libspectrum_init();
    });
}

const std::string& LibspectrumComplaint() {
    return lastComplaint;
}

void SetLibspectrumComplaint(const std::string& text) {
    lastComplaint = text;
}
