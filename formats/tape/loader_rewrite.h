#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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
    // No LOAD from tape, yet code blocks follow: the program loads them itself.
    bool loadsByItself = false;
};

// A LOAD that reads from tape, as the program gives it.
struct TTapeLoad {
    // The kind of file it asks for: 0 a program, 1 an array (of either kind), 3 bytes
    // (CODE or SCREEN$).
    std::uint8_t type = 0;
    // The name when it is written out as one string ("" for the next file); none when it
    // is worked out as the program runs.
    std::optional<std::string> name;
};

// Where rewritten LOADs read from: the bytes that take the place of a tape LOAD's name
// (*"b"), or none when nothing there fits that LOAD; and where, for the log's note.
struct TLoadSource {
    std::function<std::optional<std::vector<std::uint8_t>>(const TTapeLoad&)> channelFor;
    std::string where;
};

// The Interface 1's serial channel, *"b", for every LOAD.
TLoadSource SerialLineSource();

// Makes a BASIC program (header type 0 and its data) load from another channel: every
// LOAD that reads from tape (LOAD "" or LOAD "name", with CODE, SCREEN$ or DATA and
// whatever follows them) becomes LOAD with the source's channel and the same rest; one
// the source has nothing for is left alone and named. LOAD from another
// channel (LOAD *"m";1;"x", LOAD *"b") and VERIFY or MERGE are left alone and named.
// The lines are walked as the Spectrum stores them, past numbers' hidden forms, strings
// and REM text. A program whose lines cannot be followed comes back unchanged, with a log
// line saying so. codeFollows: code blocks come after the program on the tape.
TLoaderRewrite RewriteLoader(const TBlockHeader& header, const std::vector<std::uint8_t>& program,
                             bool codeFollows, const TLoadSource& source = SerialLineSource());
