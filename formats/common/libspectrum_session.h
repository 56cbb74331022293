#pragma once

#include <string>

// libspectrum reports faults through one global callback: every reader of ours starts the
// library here, so that all of them hear the same complaints.
void StartLibspectrum();

// What libspectrum last complained about on this thread, without the name of its routine;
// SetLibspectrumComplaint puts the text to give when it says nothing.
const std::string& LibspectrumComplaint();
void SetLibspectrumComplaint(const std::string& text);
