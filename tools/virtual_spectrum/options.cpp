/*
 * Turns the tool's command line into TToolOptions. The first word picks save or load; help returns
 * default options with mode Help. Each later word is looked up in a table of rules that says in
 * which modes it is allowed, whether it takes a value, and how that value is stored. A value comes
 * either after = or as the next word. Cross-option checks run only after every word is applied, so
 * the order of options never changes their outcome. Every error throws TUsageError with a message
 * for the user.
 */
#include "options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "tool_errors.h"

namespace {

// Bit flags: kBoth is kSave | kLoad, so a rule's modes are tested with &.
enum TModes { kSave = 1, kLoad = 2, kBoth = 3 };

unsigned long long ParseCount(const std::string& option, const std::string& text,
                              unsigned long long lowest, unsigned long long highest) {
    char* end = nullptr;
    errno = 0;
    // strtoull alone would accept leading spaces and signs, and would wrap "-1" to a huge value,
    // so the first character must be a digit. end must reach the terminator, so "12x" fails, and
    // ERANGE catches values beyond unsigned long long.
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || *end != '\0' ||
        errno == ERANGE || value < lowest || value > highest) {
        throw TUsageError(option + " takes a whole number from " + std::to_string(lowest) + " to " +
                          std::to_string(highest) + ", not '" + text + "'");
    }
    return value;
}

std::uint16_t ParseWord(const std::string& option, const std::string& text) {
    // The range 0 to 65535 means the cast keeps the value unchanged.
    return static_cast<std::uint16_t>(ParseCount(option, text, 0, 65535));
}

std::chrono::milliseconds ParseSeconds(const std::string& option, const std::string& text) {
    char* end = nullptr;
    // The same first-digit rule refuses "-1", " 1", ".5" and "inf" but passes "0.25". isfinite
    // refuses "1e999", and the 1e6 cap keeps the millisecond count small enough for llround.
    const double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || *end != '\0' ||
        !std::isfinite(seconds) || seconds > 1e6) {
        throw TUsageError(option + " takes a number of seconds, not '" + text + "'");
    }
    // Rounded to the nearest millisecond: 0.25 gives 250 ms, and 0.0004 gives 0.
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// N:SECONDS, a pause before block N.
void AddPause(TLoadSettings& load, const std::string& text) {
    const std::string option = "--pause-before";
    // Splits at the first colon: "2:1.5" means block 2 and 1.5 seconds. Any further colon stays
    // with the seconds and fails there.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        throw TUsageError(option + " takes BLOCK:SECONDS, not '" + text + "'");
    }
    // Blocks are numbered from 1. The range 1 to 1000 matches what --blocks accepts.
    const auto block = static_cast<unsigned>(ParseCount(option, text.substr(0, colon), 1, 1000));
    // pauseBefore refuses a second entry for the same block through emplace. Because it is ordered
    // by block, ParseOptions can later read the highest block from rbegin.
    if (!load.pauseBefore.emplace(block, ParseSeconds(option, text.substr(colon + 1))).second) {
        throw TUsageError(option + " gives block " + std::to_string(block) + " twice");
    }
}

// One table row per option. apply receives the value, or an empty string for an option that takes
// none.
struct TOptionRule {
    const char* name;
    int modes;
    bool takesValue;
    std::function<void(TToolOptions&, const std::string&)> apply;
};

void SetSource(TToolOptions& options, TSource source, const std::string& file) {
    // A save has only one source. A second source option is refused, even a repeat of the same
    // one.
    if (options.source != TSource::None) {
        throw TUsageError("give one of --file, --code, --screen, --program, --numbers, --chars");
    }
    options.source = source;
    options.sourceFile = file;
}

const std::vector<TOptionRule>& Rules() {
    using O = TToolOptions;
    using S = const std::string&;
    // Built once, on the first call. A name missing from the table reaches FindRule's
    // unknown-option error.
    static const std::vector<TOptionRule> rules = {
        {"--link", kBoth, true, [](O& o, S v) { o.link = v; }},
        {"--timeout", kBoth, true,
         [](O& o, S v) {
             // ParseSeconds accepts 0, and 0.0004 rounds to 0 ms, so the check is made on the
             // rounded value.
             o.timeout = ParseSeconds("--timeout", v);
             if (*o.timeout <= std::chrono::milliseconds(0)) {
                 throw TUsageError("--timeout must be more than 0 seconds");
             }
         }},
        {"--linger", kBoth, true,
         [](O& o, S v) { o.save.linger = o.load.linger = ParseSeconds("--linger", v); }},
        {"--file", kSave, true, [](O& o, S v) { SetSource(o, TSource::Snapshot, v); }},
        {"--code", kSave, true, [](O& o, S v) { SetSource(o, TSource::Code, v); }},
        {"--screen", kSave, true, [](O& o, S v) { SetSource(o, TSource::Screen, v); }},
        {"--program", kSave, true, [](O& o, S v) { SetSource(o, TSource::Program, v); }},
        {"--numbers", kSave, true, [](O& o, S v) { SetSource(o, TSource::Numbers, v); }},
        {"--chars", kSave, true, [](O& o, S v) { SetSource(o, TSource::Characters, v); }},
        {"--start", kSave, true, [](O& o, S v) { o.start = ParseWord("--start", v); }},
        {"--line", kSave, true, [](O& o, S v) { o.line = ParseWord("--line", v); }},
        {"--name", kSave, true,
         [](O& o, S v) {
             // Case is kept as given. ArrayStream later maps either case to the same array letter.
             if (v.size() != 1 || !std::isalpha(static_cast<unsigned char>(v[0]))) {
                 throw TUsageError("--name takes one letter, not '" + v + "'");
             }
             o.name = v[0];
         }},
        {"--chunk", kSave, true,
         [](O& o, S v) { o.save.chunkSize = ParseCount("--chunk", v, 1, 1 << 20); }},
        {"--baud", kSave, true,
         [](O& o, S v) {
             // The upper bound fits in unsigned, so the cast keeps the value.
             o.save.baud = static_cast<unsigned>(ParseCount("--baud", v, 1, 10'000'000));
         }},
        {"--delay", kSave, true, [](O& o, S v) { o.save.settle = ParseSeconds("--delay", v); }},
        {"--out", kLoad, true, [](O& o, S v) { o.out = v; }},
        {"--data-only", kLoad, false, [](O& o, S) { o.dataOnly = true; }},
        {"--blocks", kLoad, true,
         [](O& o, S v) {
             // Shares its upper bound of 1000 with the block numbers of --pause-before.
             o.load.blocks = static_cast<unsigned>(ParseCount("--blocks", v, 1, 1000));
         }},
        {"--pause-before", kLoad, true, [](O& o, S v) { AddPause(o.load, v); }},
        {"--stop-after", kLoad, true,
         [](O& o, S v) {
             // Capped at int's maximum. 0 is allowed, and then the load stops before the first
             // byte.
             o.load.stopAfter = ParseCount("--stop-after", v, 0, std::numeric_limits<int>::max());
         }},
    };
    return rules;
}

// Searches the table in order. A known name used in the wrong mode gets its own message rather
// than "unknown option".
const TOptionRule& FindRule(const std::string& name, TMode mode) {
    for (const TOptionRule& rule : Rules()) {
        if (name != rule.name) continue;
        // Save maps to kSave and any other mode to kLoad. Help never reaches this point, because
        // ParseOptions returns before the loop.
        if (!(rule.modes & (mode == TMode::Save ? kSave : kLoad))) {
            throw TUsageError(name + " is not an option of " +
                              (mode == TMode::Save ? "save" : "load"));
        }
        return rule;
    }
    throw TUsageError("unknown option " + name);
}

void CheckSave(const TToolOptions& o) {
    // Code and arrays need an address. A program may take one; a snapshot or a screen may not.
    const bool needsStart = o.source == TSource::Code || o.source == TSource::Numbers ||
                            o.source == TSource::Characters;
    const bool array = o.source == TSource::Numbers || o.source == TSource::Characters;
    // Checked first, so the address and name messages below only concern a chosen source.
    if (o.source == TSource::None) {
        throw TUsageError(
            "save needs what to send: --file, --code, --screen, --program, --numbers or --chars");
    }
    if (needsStart && !o.start) throw TUsageError("this block needs --start ADDRESS");
    if (o.start && !needsStart && o.source != TSource::Program) {
        throw TUsageError("--start goes with --code, --program, --numbers or --chars");
    }
    if (o.line && o.source != TSource::Program) {
        throw TUsageError("--line goes with --program");
    }
    // A name of 0 means --name was not given.
    if (array && o.name == 0) throw TUsageError("an array needs --name LETTER");
    if (!array && o.name != 0) throw TUsageError("--name goes with --numbers or --chars");
}

}  // namespace

TToolOptions ParseOptions(const std::vector<std::string>& args) {
    TToolOptions options;
    if (args.empty()) throw TUsageError("say save or load");
    const std::string& mode = args[0];
    // Help as the first word returns defaults with mode Help, before any check such as --link.
    if (mode == "--help" || mode == "-h") return options;
    if (mode == "save") {
        options.mode = TMode::Save;
    } else if (mode == "load") {
        options.mode = TMode::Load;
    } else {
        throw TUsageError("the first word is save, load or --help, not '" + mode + "'");
    }

    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Help at any later position returns default options. Words after it are never looked at.
        if (name == "--help" || name == "-h") return TToolOptions{};
        // Only the first = splits: --out=a=b gives the value "a=b", and the name is looked up
        // without the = part.
        if (const std::size_t equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        const TOptionRule& rule = FindRule(name, options.mode);
        if (rule.takesValue && !value) {
            // The next word is taken even if it begins with --, so "--out --blocks" names a file
            // called --blocks.
            if (i + 1 >= args.size()) throw TUsageError(name + " needs a value");
            value = args[++i];
        } else if (!rule.takesValue && value) {
            throw TUsageError(name + " takes no value");
        }
        // Options without a value get an empty string, which their apply ignores.
        rule.apply(options, value.value_or(""));
    }

    // Checked after the loop, so --link may appear anywhere.
    if (options.link.empty())
        throw TUsageError("--link PATH is needed: where the PC's end appears");
    if (options.mode == TMode::Save) CheckSave(options);
    // Only load can set dataOnly, because --data-only is a load-only rule.
    if (options.dataOnly && options.out.empty()) throw TUsageError("--data-only goes with --out");
    // Compared with the final --blocks whatever the order of options, so --pause-before 3:1
    // together with --blocks 2 fails.
    if (!options.load.pauseBefore.empty() &&
        options.load.pauseBefore.rbegin()->first > options.load.blocks) {
        throw TUsageError("--pause-before " +
                          std::to_string(options.load.pauseBefore.rbegin()->first) +
                          ":... names a block after the last of --blocks");
    }
    return options;
}

std::string UsageText() {
    // A raw string printed as it is. Its option list and defaults are plain text, not read from
    // the rules table.
    return R"(Usage:
  virtual_spectrum save --link PATH SOURCE [--chunk N] [--baud N] [--delay S]
                        [--linger S] [--timeout S]
  virtual_spectrum load --link PATH [--out FILE [--data-only]] [--blocks N]
                        [--pause-before N:S]... [--stop-after N] [--linger S]
                        [--timeout S]
  virtual_spectrum --help

Stands in for a ZX Spectrum with its Interface 1 on a pseudo-terminal. The PC's end
of the line appears as a symbolic link at PATH once it is ready (in raw mode) and is
removed at exit; choose PATH as the port in Dazov. An existing symbolic link at PATH
is replaced; any other file there is refused. Run through sudo (for a link in /dev),
it gives the port to the user who ran sudo, so Dazov can open it as that user.

save: plays SAVE *"b". Waits until the PC's end is open and has stayed open for
--delay seconds, then sends one block: nine header bytes exactly as the Interface 1
sends them, then the data.
  SOURCE is one of:
  --file FILE                  a snapshot file (header and data), sent as it is
  --code FILE --start ADDR     SAVE *"b" CODE ADDR,length: 03 len ADDR FF FF FF FF
  --screen FILE                SAVE *"b" SCREEN$ from a 6912-byte file:
                               03 00 1B 00 40 FF FF FF FF
  --program FILE [--line N] [--start ADDR]
                               SAVE *"b" [LINE N]: FILE holds the program lines, then
                               the variables; 00 len ADDR lines N (ADDR 23813, N 65535
                               when not given)
  --numbers FILE --name L --start ADDR
                               SAVE *"b" DATA L(): 01 len ADDR name FF FF FF
  --chars FILE --name L --start ADDR
                               SAVE *"b" DATA L$(): 02 len ADDR name FF FF FF
  --chunk N       bytes per write (default 64)
  --baud N        release each chunk when its last byte would have crossed an N-baud
                  line, at 11 bits a byte as the Interface 1 sends (default: no pacing)
  --delay S       seconds the PC's end must stay open before the block goes (default
                  0.5); a program that opens the port and closes it at once is ignored

load: plays LOAD *"b". Reads nine header bytes, then exactly the length they give.
Waits through the PC's end opening and closing until the first byte comes; after
that, the PC closing its end cuts the block short.
  --out FILE      write every byte taken, headers included (a snapshot file); also
                  what was taken when the block is cut short
  --data-only     write the data alone, without headers
  --blocks N      take N blocks one after another (default 1; a CODE autoloader sent
                  ahead of its code block makes 2)
  --pause-before N:S
                  take nothing for S seconds before block N's first byte, like a
                  loader that runs between blocks or a loading screen that waits for
                  a key; the PC's writes back up meanwhile (may be repeated)
  --stop-after N  stop taking bytes after N bytes of the stream, like a Spectrum that
                  stops; the port stays open, so the PC's writes back up and block

Both:
  --link PATH     where the PC's end appears (required), e.g. /tmp/ttyVSPEC
  --linger S      seconds to keep the port open after the last byte, until the PC
                  closes its end (default 2); bytes the PC has not read by then are lost
  --timeout S     give up after S seconds in all (default: wait for ever)
  Seconds may have decimals (0.25). Options also take the form --name=value.

Exit codes:
  0  done; with --stop-after, the PC closed its end after the stop
  1  the PC closed its end before the block was whole
  2  bad command line
  3  a file cannot be read or written, or cannot make the block asked for
  4  the pseudo-terminal or the link cannot be made
  5  time-out
  130  interrupted; the link is removed
)";
}
