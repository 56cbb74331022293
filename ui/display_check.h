#pragma once

#include <functional>
#include <string>

// Reads an environment variable; empty when it is unset.
using TEnvironmentLookup = std::function<std::string(const std::string& name)>;

// Why the window has no display to open on, asked before Qt starts (Qt would end the
// program with an abort and a note about plugins); empty when there is one, or when
// QT_QPA_PLATFORM names a platform that needs none (offscreen, vnc...).
std::string MissingDisplayText(const TEnvironmentLookup& lookup);

// What the user is told when Qt could not reach the display it was given.
std::string UnreachableDisplayText(const TEnvironmentLookup& lookup);
