/*
 * Words the messages for a window with no display. MissingDisplayText checks QT_QPA_PLATFORM and
 * the display variables through the given lookup, while UnreachableDisplayText lists those that
 * were set.
 */
#include "display_check.h"

#include <string_view>

namespace {

constexpr char kAdvice[] =
    "Run dazov inside a desktop session, or over 'ssh -X' from one; in a terminal, "
    "dazov-cli does the same transfers.\n";

bool NeedsDisplay(std::string_view platform) {
    // An empty platform is Qt's default, which needs a display; prefix matches also catch names
    // such as "wayland-egl".
    return platform.empty() || platform.substr(0, 3) == "xcb" || platform.substr(0, 7) == "wayland";
}

// Qt tries the platforms of a list such as "wayland;xcb" in turn: one that needs no
// display is enough.
bool PlatformsNeedDisplay(std::string_view platforms) {
    while (true) {
        const std::size_t end = platforms.find(';');
        // For "wayland;offscreen", wayland needs a display but offscreen does not, so the answer
        // is false.
        if (!NeedsDisplay(platforms.substr(0, end))) return false;
        if (end == std::string_view::npos) return true;
        platforms.remove_prefix(end + 1);
    }
}

}  // namespace

std::string MissingDisplayText(const TEnvironmentLookup& lookup) {
    if (!PlatformsNeedDisplay(lookup("QT_QPA_PLATFORM"))) return "";
    if (!lookup("DISPLAY").empty() || !lookup("WAYLAND_DISPLAY").empty()) return "";
    return std::string(
               "dazov: there is no display to open the window on (DISPLAY and WAYLAND_DISPLAY "
               "are unset).\n") +
           kAdvice;
}

std::string UnreachableDisplayText(const TEnvironmentLookup& lookup) {
    std::string named;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const std::string value = lookup(name);
        if (value.empty()) continue;
        // Only the variables that are set are listed, joined by commas, as in "DISPLAY=:0,
        // WAYLAND_DISPLAY=wayland-0".
        named += (named.empty() ? "" : ", ") + std::string(name) + "=" + value;
    }
    return "dazov: the window cannot open: the display cannot be reached" +
           (named.empty() ? std::string() : " (" + named + ")") + ".\n" + kAdvice;
}
