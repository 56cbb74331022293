#pragma once

#include <string>

// libspectrum reports its faults through one callback for the whole program, so every reader
// built on it starts it here and takes its last complaint from here.
void StartLibspectrum();
// What libspectrum last complained about on this thread, without the name of its routine.
const std::string& LastLibspectrumComplaint();
// Replaces that complaint, so a failure it does not explain still gets a message.
void SetLibspectrumComplaint(const std::string& complaint);
