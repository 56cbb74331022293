/*
 * Rewrites the LOAD statements of a tokenised Spectrum BASIC program so that they read from a
 * channel a TLoadSource supplies. RewriteLoader walks the line records, each a line number high
 * byte first, a text length low byte first, then the text ending in 13. It hands each line's text
 * to RewriteLine and rebuilds the record with its new length, and the variables after the lines
 * are copied unchanged. RewriteLine steps through a line item by item with SkipItem, so strings
 * and the hidden forms of numbers are never taken for keywords. Each LOAD, VERIFY or MERGE it
 * meets adds one log line, listed by Listed. A layout that cannot be followed returns the program
 * untouched, with the reason.
 */
#include "loader_rewrite.h"

#include <optional>

#include "keyword_table.h"

namespace {

constexpr std::uint8_t kLoad = KeywordCode("LOAD");
constexpr std::uint8_t kVerify = KeywordCode("VERIFY");
constexpr std::uint8_t kMerge = KeywordCode("MERGE");
// A REM ends the scan of its line, since what follows it is comment text, not statements.
constexpr std::uint8_t kRem = KeywordCode("REM");
// What ends the name of a LOAD: the kind of block it asks for.
constexpr std::uint8_t kCode = KeywordCode("CODE");
constexpr std::uint8_t kScreen = KeywordCode("SCREEN$");
constexpr std::uint8_t kData = KeywordCode("DATA");

// The quote byte. A string runs from one quote to the next, with no escape inside it.
constexpr std::uint8_t kQuote = 34;
constexpr std::uint8_t kStatementEnd = ':';
constexpr std::uint8_t kLineEnd = 13;
// The Spectrum shows 127 as ©, so Listed prints it that way.
constexpr std::uint8_t kCopyright = 127;
// After LOAD, the start of a channel of the Interface 1 (*"m";1;"x") or a stream (#4).
constexpr std::uint8_t kChannelMark = '*';
constexpr std::uint8_t kStreamMark = '#';

// Two bytes of line number and two of text length come before each line's text.
constexpr std::size_t kLineHeadSize = 4;

using Bytes = std::vector<std::uint8_t>;

// The index just past the item that starts at i: a whole string, a number with its hidden
// form, or one byte. Bounded by end.
std::size_t SkipItem(const Bytes& text, std::size_t i, std::size_t end) {
    // An unclosed string runs to end: min keeps the result at end rather than past it. For
    // example, `"ab` with end 3 lets close reach 3 and returns 3.
    if (text[i] == kQuote) {
        std::size_t close = i + 1;
        while (close < end && text[close] != kQuote) ++close;
        return std::min(close + 1, end);
    }
    // A number marker is followed by its hidden form. min stops at end when the line is cut short.
    if (text[i] == kNumberMarker) return std::min(i + 1 + kNumberFormSize, end);
    return i + 1;
}

// The index of the first of the given codes at the top level from i on, or end.
template <typename Stop>
std::size_t FindTopLevel(const Bytes& text, std::size_t i, std::size_t end, Stop stop) {
    while (i < end && !stop(text[i])) i = SkipItem(text, i, end);
    return std::min(i, end);
}

// Stops at ':' or 13 only at the top level, so a colon inside a string does not end the statement.
std::size_t StatementEnd(const Bytes& text, std::size_t i, std::size_t end) {
    return FindTopLevel(text, i, end,
                        [](std::uint8_t b) { return b == kStatementEnd || b == kLineEnd; });
}

// The statement as the Spectrum lists it: keywords spelt out with a space after them,
// numbers without their hidden forms.
std::string Listed(const Bytes& text, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        const std::uint8_t b = text[i];
        // Bytes from kFirstKeywordCode up are tokens, each spelt out with a trailing space. The
        // bytes LOAD " " CODE give "LOAD " + `""` + "CODE ", and the trailing spaces are trimmed
        // at the end to leave `LOAD ""CODE`.
        if (b >= kFirstKeywordCode) {
            out += KeywordTable[b - kFirstKeywordCode];
            out += ' ';
        } else if (b == kNumberMarker) {
            // Skips the hidden form; the loop's ++i then steps past its last byte.
            i += kNumberFormSize;
        } else if (b == kCopyright) {
            out += "©";
        } else {
            // Control codes and other bytes outside printable ASCII are shown as '?'.
            out += b >= 32 && b < 127 ? static_cast<char>(b) : '?';
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string LineLabel(std::uint16_t lineNumber) {
    return "Line " + std::to_string(lineNumber) + ": ";
}

// tapeLoadSeen is set by any tape LOAD, including one left alone because the source had nothing
// for it.
struct TLineResult {
    Bytes text;
    bool tapeLoadSeen = false;
};

// What a tape LOAD asks for: the kind from the keyword that ends its name (at nameEnd),
// the name when it is one string and nothing more.
TTapeLoad TapeLoadOf(const Bytes& text, std::size_t name, std::size_t nameEnd) {
    TTapeLoad load;
    // When nameEnd is a ':' or 13, or the end of the text, no kind keyword was found and type
    // stays 0, a program.
    if (nameEnd < text.size()) {
        const std::uint8_t kind = text[nameEnd];
        if (kind == kCode || kind == kScreen) load.type = 3;
        if (kind == kData) load.type = 1;
    }
    // Spaces before the kind keyword are dropped, and the name counts only if it is one whole
    // string. `"game" ` gives "game", and `""` gives the empty name. `"a"+b$` gives none, because
    // SkipItem stops after `"a"` short of last.
    std::size_t last = nameEnd;
    while (last > name && text[last - 1] == ' ') --last;
    if (name < last && text[name] == kQuote && SkipItem(text, name, last) == last &&
        text[last - 1] == kQuote && last - name >= 2) {
        load.name = std::string(text.begin() + static_cast<std::ptrdiff_t>(name) + 1,
                                text.begin() + static_cast<std::ptrdiff_t>(last) - 1);
    }
    return load;
}

// Rewrites one line's text (its bytes up to and including the final 13).
TLineResult RewriteLine(std::uint16_t lineNumber, const Bytes& text, const TLoadSource& source,
                        std::vector<std::string>& log) {
    TLineResult result;
    const std::size_t end = text.size();
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < end) {
        const std::uint8_t b = text[i];
        if (b == kRem) break;
        if (b != kLoad && b != kVerify && b != kMerge) {
            i = SkipItem(text, i, end);
            continue;
        }
        // The statement is searched from just past the keyword, so the keyword byte itself is
        // never taken for its end.
        const std::size_t statementEnd = StatementEnd(text, i + 1, end);
        const std::string before = LineLabel(lineNumber) + Listed(text, i, statementEnd);
        std::size_t name = i + 1;
        while (name < statementEnd && text[name] == ' ') ++name;
        if (b != kLoad) {
            log.push_back(before + " left alone: only LOAD is rewritten");
        } else if (name < statementEnd &&
                   (text[name] == kChannelMark || text[name] == kStreamMark)) {
            log.push_back(before + " left alone: it names its own channel");
        } else {
            // Set before the source is asked, so a tape LOAD the source cannot serve still counts,
            // and it keeps the loadsByItself note away.
            result.tapeLoadSeen = true;
            // nameEnd is the first CODE, SCREEN$ or DATA at the top level, or statementEnd when
            // there is none.
            const std::size_t nameEnd = FindTopLevel(text, name, statementEnd, [](std::uint8_t c) {
                return c == kCode || c == kScreen || c == kData;
            });
            const std::optional<Bytes> channel = source.channelFor(TapeLoadOf(text, name, nameEnd));
            if (!channel) {
                log.push_back(before + " left alone: no later file of the tape fits it");
                i = statementEnd;
                continue;
            }
            // Copies everything not yet copied up to and including the LOAD token, then the
            // channel bytes. The old name between the token and nameEnd is dropped, and copying
            // resumes at nameEnd. With the serial source, `LOAD ""CODE` becomes `LOAD *"b"CODE`.
            result.text.insert(result.text.end(), text.begin() + copied, text.begin() + i + 1);
            result.text.insert(result.text.end(), channel->begin(), channel->end());
            copied = nameEnd;
            // The rewritten statement is rebuilt separately, only so that the log can list it.
            Bytes after{kLoad};
            after.insert(after.end(), channel->begin(), channel->end());
            after.insert(after.end(), text.begin() + nameEnd, text.begin() + statementEnd);
            log.push_back(before + " → " + Listed(after, 0, after.size()));
        }
        i = statementEnd;
    }
    // Copies the rest of the line, including any REM text and the final 13.
    result.text.insert(result.text.end(), text.begin() + copied, text.end());
    return result;
}

// The program comes back as it was, with the original header, and one log line such as "The
// program's lines run past its end: left as it is".
TLoaderRewrite Unchanged(const TBlockHeader& header, const Bytes& program, const std::string& why) {
    return {header, program, {why + ": left as it is"}};
}

}  // namespace

TLoadSource SerialLineSource() {
    return {[](const TTapeLoad&) {
                // The same *"b" is returned for every LOAD, whatever its kind or name, so this
                // source never declines a LOAD.
                return Bytes{kChannelMark, kQuote, 'b', kQuote};
            },
            "over the serial line"};
}

TLoaderRewrite RewriteLoader(const TBlockHeader& header, const Bytes& program, bool codeFollows,
                             const TLoadSource& source) {
    // Param1 is taken as the length of the lines alone; the bytes after it are the variables.
    const std::size_t linesLength = header.Param1();
    if (linesLength > program.size()) {
        return Unchanged(header, program, "The program's lines run past its end");
    }
    TLoaderRewrite result;
    bool tapeLoadSeen = false;
    std::size_t at = 0;
    while (at < linesLength) {
        // A line needs its whole four-byte head within the lines.
        if (at + kLineHeadSize > linesLength) {
            return Unchanged(header, program, "The program's lines run past its end");
        }
        const auto lineNumber = static_cast<std::uint16_t>(program[at] * 256 + program[at + 1]);
        const std::size_t length = program[at + 2] + 256 * program[at + 3];
        const std::size_t textStart = at + kLineHeadSize;
        if (textStart + length > linesLength) {
            return Unchanged(header, program,
                             LineLabel(lineNumber) + "the line runs past the program's end");
        }
        const TLineResult line = RewriteLine(
            lineNumber, Bytes(program.begin() + textStart, program.begin() + textStart + length),
            source, result.log);
        tapeLoadSeen = tapeLoadSeen || line.tapeLoadSeen;
        // The head is copied as it was, and then its last two bytes are overwritten with the new
        // text length, low byte first.
        result.data.insert(result.data.end(), program.begin() + at, program.begin() + textStart);
        const auto newLength = static_cast<std::uint16_t>(line.text.size());
        result.data[result.data.size() - 2] = static_cast<std::uint8_t>(newLength & 0xFF);
        result.data[result.data.size() - 1] = static_cast<std::uint8_t>(newLength >> 8);
        result.data.insert(result.data.end(), line.text.begin(), line.text.end());
        at = textStart + length;
    }
    // The length of the lines alone, taken before the variables are appended, goes into header
    // bytes 5-6.
    const std::size_t newLinesLength = result.data.size();
    result.data.insert(result.data.end(), program.begin() + linesLength, program.end());
    // The program's own data has to stay within kLongestBlockData, or the whole rewrite is
    // abandoned.
    if (result.data.size() > kLongestBlockData) {
        return Unchanged(header, program, "The rewritten program would not fit in one block");
    }
    result.header = header;
    result.header.SetWord(1, static_cast<std::uint16_t>(result.data.size()));
    result.header.SetWord(5, static_cast<std::uint16_t>(newLinesLength));
    // The note is added only when no line held a tape LOAD and code blocks follow on the tape.
    if (!tapeLoadSeen && codeFollows) {
        result.loadsByItself = true;
        result.log.push_back(
            "The program has no LOAD from tape: it loads the later blocks with its own "
            "machine-code loader, so they probably cannot come " +
            source.where);
    }
    return result;
}
