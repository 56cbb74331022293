#include "basic_tokeniser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "keyword_table.h"
#include "number_literal.h"

namespace {

constexpr int kHighestLineNumber = 9999;
// A line is typed into the edit area and then copied into the program, so both copies
// must fit in the memory a 48K Spectrum with an Interface 1 leaves for BASIC.
constexpr std::size_t kLongestLine = (65368 - 23813 - 1024) / 2;
constexpr std::uint8_t kEndOfLine = 13;
constexpr std::uint8_t kQuote = '"';
constexpr std::uint8_t kRem = KeywordCode("REM");
constexpr std::uint8_t kDefFn = KeywordCode("DEF FN");
constexpr std::uint8_t kBin = KeywordCode("BIN");
constexpr std::uint8_t kCopyright = 127;
constexpr std::uint8_t kPound = 96;
constexpr std::uint8_t kFirstUdg = 144;
constexpr std::uint8_t kFirstBlockGraphic = 128;
// The 128's two keywords, in codes the 48K keeps for user-defined graphics.
constexpr std::uint8_t kSpectrumCode = 163;
constexpr std::uint8_t kPlayCode = 164;

struct TSpelling {
    std::string_view text;
    std::uint8_t code;
};

// Every way a keyword may be written: the table's own, the run-together spellings common
// in BASIC typed on a PC, and the 128's two.
const std::vector<TSpelling>& Spellings() {
    static const std::vector<TSpelling> spellings = [] {
        std::vector<TSpelling> all;
        for (std::size_t i = 0; i < KeywordTable.size(); ++i) {
            all.push_back({KeywordTable[i], static_cast<std::uint8_t>(kFirstKeywordCode + i)});
        }
        all.push_back({"GOTO", KeywordCode("GO TO")});
        all.push_back({"GOSUB", KeywordCode("GO SUB")});
        all.push_back({"DEFFN", KeywordCode("DEF FN")});
        all.push_back({"OPEN#", KeywordCode("OPEN #")});
        all.push_back({"CLOSE#", KeywordCode("CLOSE #")});
        all.push_back({"SPECTRUM", kSpectrumCode});
        all.push_back({"PLAY", kPlayCode});
        return all;
    }();
    return spellings;
}

bool IsLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetterByte(std::uint8_t c) {
    return c < 128 && IsLetter(static_cast<char>(c));
}
bool IsAlphanumericByte(std::uint8_t c) {
    return IsLetterByte(c) || (c >= '0' && c <= '9');
}

bool StartsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    }
    return true;
}

// The longest keyword spelt at text[at]; a keyword of letters is not taken from inside a
// word (total holds no TO, PRINTa no PRINT).
std::optional<TSpelling> KeywordAt(std::string_view text, std::size_t at) {
    if (at > 0 && IsLetter(text[at - 1]) && IsLetter(text[at])) return std::nullopt;
    std::optional<TSpelling> found;
    for (const TSpelling& spelling : Spellings()) {
        if (found && spelling.text.size() <= found->text.size()) continue;
        if (!StartsWithIgnoringCase(text, at, spelling.text)) continue;
        const std::size_t after = at + spelling.text.size();
        if (IsLetter(spelling.text.back()) && after < text.size() && IsLetter(text[after]))
            continue;
        found = spelling;
    }
    return found;
}

// The listing writes a code from 128 to 164 as "+CHR n+" between quotes, wherever it stands.
std::optional<std::uint8_t> ListingCodeAt(std::string_view text, std::size_t at,
                                          std::size_t& length) {
    constexpr std::string_view kOpening = "\"+CHR ";
    if (text.substr(at, kOpening.size()) != kOpening) return std::nullopt;
    std::size_t i = at + kOpening.size();
    int value = 0;
    const std::size_t digits = i;
    while (i < text.size() && IsDigit(text[i]) && i - digits < 3)
        value = value * 10 + (text[i++] - '0');
    if (i == digits || text.substr(i, 2) != "+\"") return std::nullopt;
    if (value < 128 || value > 164) return std::nullopt;
    length = i + 2 - at;
    return static_cast<std::uint8_t>(value);
}

// One quarter-block character of a two-character drawing: ' ' none, '\'' the top, '.' the
// bottom, ':' both.
std::optional<int> BlockHalf(char c) {
    switch (c) {
        case ' ':
            return 0;
        case '\'':
            return 1;
        case '.':
            return 2;
        case ':':
            return 3;
        default:
            return std::nullopt;
    }
}

struct TUtf8Symbol {
    std::uint8_t code;
    std::size_t length;
};

// The two characters of the Spectrum's own that a PC keyboard has: the pound and the copyright
// sign, written in UTF-8.
std::optional<TUtf8Symbol> Utf8SymbolAt(std::string_view text, std::size_t at) {
    if (text.substr(at, 2) == "\xC2\xA3") return TUtf8Symbol{kPound, 2};
    if (text.substr(at, 2) == "\xC2\xA9") return TUtf8Symbol{kCopyright, 2};
    return std::nullopt;
}

class TLineTyper {
  public:
    TLineTyper(std::string_view text, int textLine) : text_(text), textLine_(textLine) {}

    // The line's characters as typed: keywords as codes, escapes resolved.
    std::vector<std::uint8_t> Type() {
        while (at_ < text_.size()) TypeNext();
        if (inString_) Refuse("a string is not closed");
        return typed_;
    }

  private:
    std::string_view text_;
    int textLine_;
    std::size_t at_ = 0;
    std::vector<std::uint8_t> typed_;
    bool inString_ = false;
    bool inRem_ = false;
    bool lastWasTypedSpace_ = false;

    [[noreturn]] void Refuse(const std::string& reason) const {
        throw TBasicTextError(textLine_, reason);
    }

    void Put(std::uint8_t c, bool typedSpace = false) {
        typed_.push_back(c);
        lastWasTypedSpace_ = typedSpace;
    }

    void TypeNext() {
        std::size_t length = 0;
        if (const auto code = ListingCodeAt(text_, at_, length)) {
            Put(*code);
            at_ += length;
            return;
        }
        if (text_.substr(at_, 3) == "(C)") {
            Put(kCopyright);
            at_ += 3;
            return;
        }
        if (const auto symbol = Utf8SymbolAt(text_, at_)) {
            Put(symbol->code);
            at_ += symbol->length;
            return;
        }
        const char c = text_[at_] == '\t' ? ' ' : text_[at_];
        if (c == '\\') return TypeEscape();
        if (c == '`') {
            Put(kPound);
            ++at_;
            return;
        }
        if (!inString_ && !inRem_) {
            if (const auto keyword = KeywordAt(text_, at_)) return TypeKeyword(*keyword);
        }
        if (c == '"' && !inRem_) inString_ = !inString_;
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte >= 128) Refuse("a character the Spectrum does not have; write it as an escape");
        Put(byte, c == ' ');
        ++at_;
    }

    // The listing puts a space either side of each keyword; the Spectrum keeps none there.
    void TypeKeyword(const TSpelling& keyword) {
        if (lastWasTypedSpace_) typed_.pop_back();
        Put(keyword.code);
        at_ += keyword.text.size();
        if (at_ < text_.size() && text_[at_] == ' ') ++at_;
        if (keyword.code == kRem) inRem_ = true;
    }

    void TypeEscape() {
        if (at_ + 1 >= text_.size()) Refuse("a backslash with nothing after it");
        const char first = text_[at_ + 1];
        if (first >= 'a' && first <= 'u') {
            Put(static_cast<std::uint8_t>(kFirstUdg + (first - 'a')));
            at_ += 2;
        } else if (first == '*') {
            Put(kCopyright);
            at_ += 2;
        } else if (first == '\\') {
            Put('\\');
            at_ += 2;
        } else if (first == '{') {
            TypeCodeEscape();
        } else if (at_ + 2 < text_.size() && BlockHalf(first) && BlockHalf(text_[at_ + 2])) {
            const int left = *BlockHalf(first);
            const int right = *BlockHalf(text_[at_ + 2]);
            // Bits: top right, top left, bottom right, bottom left.
            const int code = ((right & 1) ? 1 : 0) | ((left & 1) ? 2 : 0) | ((right & 2) ? 4 : 0) |
                             ((left & 2) ? 8 : 0);
            Put(static_cast<std::uint8_t>(kFirstBlockGraphic + code));
            at_ += 3;
        } else {
            Refuse(std::string("an unknown escape \\") + first);
        }
    }

    // \{n}: the code n, in decimal or (with 0x) hexadecimal.
    void TypeCodeEscape() {
        const std::size_t close = text_.find('}', at_);
        if (close == std::string_view::npos) Refuse("an escape \\{ without its }");
        const std::string_view digits = text_.substr(at_ + 2, close - at_ - 2);
        const bool hex =
            digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
        int value = 0;
        const std::string_view number = hex ? digits.substr(2) : digits;
        for (const char d : number) {
            const int digit = IsDigit(d) ? d - '0'
                              : hex && std::isxdigit(static_cast<unsigned char>(d))
                                  ? std::toupper(static_cast<unsigned char>(d)) - 'A' + 10
                                  : -1;
            if (digit < 0) Refuse("an escape \\{" + std::string(digits) + "} that is not a number");
            value = value * (hex ? 16 : 10) + digit;
            if (value > 255) Refuse("an escape \\{" + std::string(digits) + "} above 255");
        }
        if (number.empty()) Refuse("an empty escape \\{}");
        Put(static_cast<std::uint8_t>(value));
        at_ = close + 1;
    }
};

// Bytes the ROM sees past the end of a line being typed: its end and the edit area's mark.
std::uint8_t ByteBeyond(const std::vector<std::uint8_t>& typed, std::size_t at) {
    if (at < typed.size()) return typed[at];
    return at == typed.size() ? kEndOfLine : 0x80;
}

// Adds what the ROM adds when it checks the line: after each number its marker and hidden
// form, and after each parameter of DEF FN a marker and five bytes for the value. The
// ROM makes a parameter's room by moving the rest of the line along, so its five bytes are
// those that stood after the parameter's name, the name last.
std::vector<std::uint8_t> AddHiddenNumbers(const std::vector<std::uint8_t>& typed) {
    std::vector<std::uint8_t> stored;
    std::size_t at = 0;
    const auto copyUntil = [&](std::size_t end) {
        stored.insert(stored.end(), typed.begin() + static_cast<std::ptrdiff_t>(at),
                      typed.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    };
    const auto skipSpaces = [&] {
        std::size_t end = at;
        while (end < typed.size() && typed[end] == ' ') ++end;
        copyUntil(end);
    };
    while (at < typed.size()) {
        const std::uint8_t c = typed[at];
        if (c == kRem) {
            copyUntil(typed.size());
        } else if (c == kQuote) {
            const std::size_t close = std::find(typed.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                                typed.end(), kQuote) -
                                      typed.begin();
            copyUntil(std::min(close + 1, typed.size()));
        } else if (c == kDefFn) {
            copyUntil(at + 1);
            skipSpaces();
            while (at < typed.size() &&
                   (IsLetterByte(typed[at]) || typed[at] == '$' || typed[at] == ' '))
                copyUntil(at + 1);
            if (at >= typed.size() || typed[at] != '(') continue;
            copyUntil(at + 1);
            for (;;) {
                skipSpaces();
                if (at >= typed.size() || !IsLetterByte(typed[at])) break;
                std::size_t name = at;
                copyUntil(at + 1);
                skipSpaces();
                if (at < typed.size() && typed[at] == '$') {
                    name = at;
                    copyUntil(at + 1);
                }
                stored.push_back(kNumberMarker);
                for (std::size_t k = 2; k <= 5; ++k) stored.push_back(ByteBeyond(typed, name + k));
                stored.push_back(typed[name]);
                skipSpaces();
                if (at >= typed.size() || typed[at] != ',') break;
                copyUntil(at + 1);
            }
        } else if (IsLetterByte(c)) {
            // A name: letters and digits, spaces between them allowed.
            std::size_t end = at + 1;
            for (;;) {
                std::size_t next = end;
                while (next < typed.size() && typed[next] == ' ') ++next;
                if (next >= typed.size() || !IsAlphanumericByte(typed[next])) break;
                end = next + 1;
            }
            copyUntil(end);
        } else if ((c >= '0' && c <= '9') || c == '.' || c == kBin) {
            const TNumberLiteral literal = ReadNumberLiteral(typed, at);
            copyUntil(std::max(literal.formAt, at + 1));
            stored.push_back(kNumberMarker);
            stored.insert(stored.end(), literal.form.begin(), literal.form.end());
        } else {
            copyUntil(at + 1);
        }
    }
    return stored;
}

struct TTextLine {
    std::string text;
    int number;  // of its first line in the file, from 1
};

// The file's lines: line ends of any kind, comment and blank lines left out, a line ending
// in an odd number of backslashes joined to the next.
std::vector<TTextLine> TextLines(std::string_view text) {
    std::vector<TTextLine> lines;
    std::optional<TTextLine> open;
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!open) {
            const std::size_t first = line.find_first_not_of(" \t");
            if (first == std::string_view::npos || line[first] == '#') continue;
            open = TTextLine{"", number};
        }
        std::size_t backslashes = 0;
        while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 == 1) {
            open->text += line.substr(0, line.size() - 1);
            continue;
        }
        open->text += line;
        lines.push_back(*open);
        open.reset();
    }
    if (open) lines.push_back(*open);
    return lines;
}

}  // namespace

TBasicTextError::TBasicTextError(int textLine, const std::string& reason, const std::string& file)
    : TransferError((file.empty() ? "" : file + " ") + "line " + std::to_string(textLine) + ": " +
                    reason),
      textLine_(textLine),
      reason_(reason) {}

TBasicProgram TokeniseBasicText(std::string_view text) {
    TBasicProgram program;
    int previous = -1;
    for (const TTextLine& line : TextLines(text)) {
        const std::string_view content = line.text;
        std::size_t at = content.find_first_not_of(" \t");
        const std::size_t digits = at;
        int lineNumber = 0;
        while (at < content.size() && IsDigit(content[at])) {
            lineNumber = std::min(lineNumber * 10 + (content[at++] - '0'), 100000);
        }
        if (at == digits) throw TBasicTextError(line.number, "a line without a line number");
        if (lineNumber > kHighestLineNumber) {
            throw TBasicTextError(
                line.number, "line number " + std::string(content.substr(digits, at - digits)) +
                                 " is above 9999");
        }
        if (lineNumber <= previous) {
            throw TBasicTextError(
                line.number,
                "line " + std::to_string(lineNumber) +
                    (lineNumber == previous ? " comes twice"
                                            : " comes after line " + std::to_string(previous)));
        }
        previous = lineNumber;
        while (at < content.size() && (content[at] == ' ' || content[at] == '\t')) ++at;
        std::vector<std::uint8_t> stored;
        try {
            stored = AddHiddenNumbers(TLineTyper(content.substr(at), line.number).Type());
        } catch (const TNumberLiteralFault& fault) {
            throw TBasicTextError(line.number, fault.what());
        } catch (const NumberTooBig& fault) {
            throw TBasicTextError(line.number, fault.what());
        }
        stored.push_back(kEndOfLine);
        if (stored.size() > kLongestLine) {
            throw TBasicTextError(line.number, "line " + std::to_string(lineNumber) + " is " +
                                                   std::to_string(stored.size()) +
                                                   " bytes long; the Spectrum takes at most " +
                                                   std::to_string(kLongestLine));
        }
        program.bytes.push_back(static_cast<std::uint8_t>(lineNumber >> 8));
        program.bytes.push_back(static_cast<std::uint8_t>(lineNumber & 0xFF));
        program.bytes.push_back(static_cast<std::uint8_t>(stored.size() & 0xFF));
        program.bytes.push_back(static_cast<std::uint8_t>(stored.size() >> 8));
        program.bytes.insert(program.bytes.end(), stored.begin(), stored.end());
        ++program.lines;
    }
    return program;
}
