#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "block_header.h"

struct TLoaderRewrite {
    TBlockHeader header;             // total length (bytes 1-2), program length (bytes 5-6)
    std::vector<std::uint8_t> data;  // the lines, then the variables as they were
    // One line per LOAD rewritten or left alone, in the program's own words:
    //   Line 10: LOAD ""CODE → LOAD *"b"CODE
    //   Line 30: MERGE "" left alone: only LOAD is rewritten
    // and, for a program with no tape LOAD that code blocks follow, a note that it
    // loads them with its own machine-code loader.
    std::vector<std::string> log;
};

// Makes a BASIC program (header type 0 and its data) load from the serial line: every
// LOAD that reads from tape (LOAD "" or LOAD "name", with CODE, SCREEN$ or DATA and
// whatever follows them) becomes LOAD *"b" with the same rest. LOAD from another
// channel (LOAD *"m";1;"x", LOAD *"b") and VERIFY or MERGE are left alone and named.
// The lines are walked as the Spectrum stores them, past numbers' hidden forms, strings
// and REM text. A program whose lines cannot be followed comes back unchanged, with a log
// line saying so. codeFollows: code blocks come after the program on the tape.
TLoaderRewrite RewriteLoader(const TBlockHeader& header, const std::vector<std::uint8_t>& program,
                             bool codeFollows);
