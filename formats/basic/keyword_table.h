#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The Spectrum's keywords, one for each code from kFirstKeywordCode to 255.
inline constexpr int kFirstKeywordCode = 165;

inline constexpr std::array<std::string_view, 91> KeywordTable = {
    "RND",     "INKEY$", "PI",     "FN",       "POINT",     "SCREEN$", "ATTR",   "AT",
    "TAB",     "VAL$",   "CODE",   "VAL",      "LEN",       "SIN",     "COS",    "TAN",
    "ASN",     "ACS",    "ATN",    "LN",       "EXP",       "INT",     "SQR",    "SGN",
    "ABS",     "PEEK",   "IN",     "USR",      "STR$",      "CHR$",    "NOT",    "BIN",
    "OR",      "AND",    "<=",     ">=",       "<>",        "LINE",    "THEN",   "TO",
    "STEP",    "DEF FN", "CAT",    "FORMAT",   "MOVE",      "ERASE",   "OPEN #", "CLOSE #",
    "MERGE",   "VERIFY", "BEEP",   "CIRCLE",   "INK",       "PAPER",   "FLASH",  "BRIGHT",
    "INVERSE", "OVER",   "OUT",    "LPRINT",   "LLIST",     "STOP",    "READ",   "DATA",
    "RESTORE", "NEW",    "BORDER", "CONTINUE", "DIM",       "REM",     "FOR",    "GO TO",
    "GO SUB",  "INPUT",  "LOAD",   "LIST",     "LET",       "PAUSE",   "NEXT",   "POKE",
    "PRINT",   "PLOT",   "RUN",    "SAVE",     "RANDOMIZE", "IF",      "CLS",    "DRAW",
    "CLEAR",   "RETURN", "COPY",
};

// The code of a keyword, for naming codes by their keyword at compile time.
constexpr std::uint8_t KeywordCode(std::string_view keyword) {
    for (std::size_t i = 0; i < KeywordTable.size(); ++i) {
        if (KeywordTable[i] == keyword) return static_cast<std::uint8_t>(kFirstKeywordCode + i);
    }
    throw "not a keyword";
}

// In a stored line, a number typed in the program is followed by this marker and the
// number's 5-byte hidden form, which may hold any byte.
inline constexpr std::uint8_t kNumberMarker = 14;
inline constexpr std::size_t kNumberFormSize = 5;
