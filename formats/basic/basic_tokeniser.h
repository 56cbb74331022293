#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"

// A BASIC program as the Spectrum stores it: for each line its number (high byte first),
// its length (low byte first), its bytes and the closing 13.
struct TBasicProgram {
    std::vector<std::uint8_t> bytes;
    int lines = 0;
};

// Text that cannot be a program: which line of the text, and why.
class TBasicTextError : public TransferError {
  public:
    // The message names the file when one is given: "prog.bas line 3: why".
    TBasicTextError(int textLine, const std::string& reason, const std::string& file = {});
    int TextLine() const { return textLine_; }
    const std::string& Reason() const { return reason_; }

  private:
    int textLine_;
    std::string reason_;
};

// Turns program text into the program the Spectrum would hold had each line been typed:
// keywords in any case become their codes, spaces around them as the listing writes them
// are dropped, and each number typed gets the hidden form the ROM gives it. Takes the
// listings Dazov writes and the usual text form of BASIC on the PC: a line number first;
// lines starting with # and blank lines left out; a backslash at the end of a line joining
// the next; escapes for the characters a keyboard lacks (see the README's table).
TBasicProgram TokeniseBasicText(std::string_view text);
