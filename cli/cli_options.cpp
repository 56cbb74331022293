/*
 * Turns the argument list after the program's name into a checked TCliOptions, or throws a usage
 * failure at the first word it cannot accept. The first word picks a command from Commands(). Each
 * later word is one of three things. It can be an option, looked up in OptionRules(), whose entry
 * says which commands take it, whether it needs a value and which parser stores it. It can be the
 * "--" that ends options, or else it is a file name. Each parser checks its own range and names
 * its option in the message. CheckComplete runs only after every word is read, checking the file
 * count and the port that transfers need.
 */
#include "cli_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "address_text.h"
#include "exit_codes.h"
#include "screen_image.h"
#include "tape_header.h"

namespace {

using TSetter = std::function<void(TCliOptions&, const std::string&)>;

// One option's rule: the commands that accept it, whether it needs a value (after '=' or as the
// next word), and the setter that parses the value into the options.
struct TOptionRule {
    std::vector<TCommand> commands;
    bool takesValue;
    TSetter set;
};

// Built once on first call. Help and Version are not here: they come from --help and --version as
// the first word instead.
const std::map<std::string, TCommand>& Commands() {
    static const std::map<std::string, TCommand> commands = {
        {"ports", TCommand::Ports}, {"receive", TCommand::Receive},
        {"send", TCommand::Send},   {"convert", TCommand::Convert},
        {"info", TCommand::Info},   {"cartridge", TCommand::Cartridge},
    };
    return commands;
}

// A reverse lookup by scanning the table. Help and Version are absent from it, so they fall back
// to the program's name in messages.
std::string CommandName(TCommand command) {
    for (const auto& [name, value] : Commands()) {
        if (value == command) return name;
    }
    return "dazov-cli";
}

// The whole text must be digits: "12" gives 12; "12x" fails because end stops at the x; "-3" fails
// on the sign check; a number too big for int fails with result_out_of_range.
int ParseWhole(const std::string& option, const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        ThrowUsage(option + " takes a whole number, not '" + text + "'");
    }
    return value;
}

// Only a speed listed in kLineSpeeds passes. Any other whole number fails, with LineSpeedsText's
// list in the message.
int ParseBaud(const std::string& text) {
    const int baud = ParseWhole("--baud", text);
    if (std::find(kLineSpeeds.begin(), kLineSpeeds.end(), baud) != kLineSpeeds.end()) return baud;
    ThrowUsage("--baud takes one of " + LineSpeedsText() + ", not '" + text + "'");
}

int ParseBorder(const std::string& text) {
    const int colour = ParseWhole("--border", text);
    // Negative colours have already been refused by ParseWhole, so only the upper bound is left to
    // check.
    if (colour > 7) ThrowUsage("--border takes a colour from 0 to 7, not '" + text + "'");
    return colour;
}

int ParseScale(const std::string& text) {
    const int scale = ParseWhole("--scale", text);
    // ParseWhole lets "0" through; it is refused here because the scale starts at 1.
    if (scale < 1 || scale > kLargestScale) {
        ThrowUsage("--scale takes a whole number from 1 to " + std::to_string(kLargestScale) +
                   ", not '" + text + "'");
    }
    return scale;
}

int ParseDrive(const std::string& text) {
    const int drive = ParseWhole("--drive", text);
    // Both bounds matter: "0" passes ParseWhole but is not a drive.
    if (drive < 1 || drive > 8) ThrowUsage("--drive takes a drive from 1 to 8, not '" + text + "'");
    return drive;
}

double ParseSeconds(const std::string& text) {
    double seconds = 0;
    // from_chars for double reads forms such as "2.5" or "1e3" and must consume the whole text.
    // isfinite turns away infinity and NaN; the upper cap is 86400 * 365 seconds.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) ||
        seconds <= 0 || seconds > 86400 * 365) {
        ThrowUsage("--timeout takes a number of seconds above 0, not '" + text + "'");
    }
    return seconds;
}

std::string ParseBlocks(const std::string& text) {
    // Only an empty list is refused. The list is kept as given and not parsed here.
    if (text.empty()) ThrowUsage("--blocks takes block numbers such as 1,3-4, not an empty list");
    return text;
}

// send's N:ADDRESS: the address a row of a tape without a header is loaded at, as the
// window's block dialog asks for it.
void AddStart(std::map<int, std::uint16_t>& starts, const std::string& text) {
    const std::string usage = "--start takes N:ADDRESS for send, a block number and " +
                              std::string(kAddressForms) + " (3:32768), not '" + text + "'";
    // The block number is the text before the first colon, and the address is everything after it,
    // read by ReadAddress. "3:32768" gives block 3 at 32768. A missing colon, a non-number, a
    // number below 1 and an unreadable address all get the same message.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) ThrowUsage(usage);
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + colon, number);
    const std::optional<std::uint16_t> address = ReadAddress(text.substr(colon + 1));
    if (error != std::errc() || end != text.data() + colon || number < 1 || !address) {
        ThrowUsage(usage);
    }
    // emplace leaves an existing entry alone and reports false, so a block number given twice is
    // refused instead of overwriting the first address.
    if (!starts.emplace(number, *address).second) {
        ThrowUsage("--start gives block " + std::to_string(number) + " twice");
    }
}

std::uint16_t ParseStart(const std::string& text) {
    // Convert's form of --start: a single address, in any form ReadAddress accepts.
    const std::optional<std::uint16_t> address = ReadAddress(text);
    if (!address)
        ThrowUsage("--start takes " + std::string(kAddressForms) + ", not '" + text + "'");
    return *address;
}

// A tape name as SAVE takes it: 1 to 10 printable characters.
std::string ParseName(const std::string& text) {
    // Accepts only the characters from space to tilde. The length limit comes from kTapeNameSize.
    const bool printable =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
    if (text.empty() || text.size() > kTapeNameSize || !printable) {
        ThrowUsage("--name takes 1 to 10 printable characters, as SAVE does, not '" + text + "'");
    }
    return text;
}

// A program line: what LINE takes after SAVE.
std::uint16_t ParseAutostart(const std::string& text) {
    const int line = ParseWhole("--autostart", text);
    // ParseWhole has already refused negatives, so "0" to "9999" pass and "10000" fails.
    if (line > 9999)
        ThrowUsage("--autostart takes a line number from 0 to 9999, not '" + text + "'");
    return static_cast<std::uint16_t>(line);
}

int ParseBlock(const std::string& text) {
    const int block = ParseWhole("--block", text);
    // Numbering starts at 1, so "0" is refused.
    if (block < 1) ThrowUsage("--block takes a block number from 1, as info numbers them");
    return block;
}

int ParseMachine(const std::string& text) {
    // The comparison is on the exact text, so "048" or " 48" are refused, and stoi only ever sees
    // one of the two accepted texts.
    if (text != "48" && text != "128") ThrowUsage("--machine takes 48 or 128, not '" + text + "'");
    return std::stoi(text);
}

double ParseAfter(const std::string& text) {
    double seconds = 0;
    // !(seconds >= 0) also catches NaN. Unlike --timeout, 0 is allowed here, and the cap is 3600
    // seconds.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !(seconds >= 0) ||
        seconds > 3600) {
        ThrowUsage("--after takes a number of seconds from 0 to 3600, not '" + text + "'");
    }
    return seconds;
}

const std::map<std::string, TOptionRule>& OptionRules() {
    using C = TCommand;
    using O = TCliOptions;
    using S = const std::string&;
    // Keyed by the option's name without any "=value". Built once on first call.
    static const std::map<std::string, TOptionRule> rules = {
        {"--port", {{C::Receive, C::Send, C::Cartridge}, true, [](O& o, S v) { o.port = v; }}},
        {"--baud",
         {{C::Receive, C::Send, C::Cartridge}, true, [](O& o, S v) { o.baud = ParseBaud(v); }}},
        {"--drive", {{C::Cartridge}, true, [](O& o, S v) { o.drive = ParseDrive(v); }}},
        {"--write", {{C::Cartridge}, false, [](O& o, S) { o.writeCartridge = true; }}},
        {"--count", {{C::Receive}, true, [](O& o, S v) { o.count = ParseWhole("--count", v); }}},
        {"--timeout", {{C::Receive}, true, [](O& o, S v) { o.timeoutSeconds = ParseSeconds(v); }}},
        {"--force",
         {{C::Receive, C::Convert, C::Cartridge}, false, [](O& o, S) { o.force = true; }}},
        {"--quiet",
         {{C::Receive, C::Send, C::Convert, C::Cartridge}, false, [](O& o, S) { o.quiet = true; }}},
        {"--autoload", {{C::Send}, false, [](O& o, S) { o.autoload = true; }}},
        {"--blocks", {{C::Send}, true, [](O& o, S v) { o.blocks = ParseBlocks(v); }}},
        {"--raw", {{C::Send}, false, [](O& o, S) { o.raw = true; }}},
        {"--keep-loader", {{C::Send}, false, [](O& o, S) { o.keepLoader = true; }}},
        {"--fast", {{C::Send}, false, [](O& o, S) { o.fast = true; }}},
        {"--list", {{C::Info}, false, [](O& o, S) { o.list = true; }}},
        {"--border", {{C::Convert}, true, [](O& o, S v) { o.borderColour = ParseBorder(v); }}},
        {"--scale", {{C::Convert}, true, [](O& o, S v) { o.scale = ParseScale(v); }}},
        {"--block", {{C::Convert}, true, [](O& o, S v) { o.block = ParseBlock(v); }}},
        // convert: the address of bytes; send: N:ADDRESS for a tape's row without a header
        {"--start",
         {{C::Convert, C::Send},
          true,
          [](O& o, S v) {
              // options.command is set before any option is applied, so this branch can tell the
              // two commands apart. Send gathers N:ADDRESS pairs, while for convert a later
              // --start replaces an earlier one.
              if (o.command == C::Send) {
                  AddStart(o.starts, v);
              } else {
                  o.start = ParseStart(v);
              }
          }}},
        {"--name", {{C::Convert, C::Send}, true, [](O& o, S v) { o.name = ParseName(v); }}},
        {"--autostart",
         {{C::Convert, C::Send}, true, [](O& o, S v) { o.autostart = ParseAutostart(v); }}},
        {"--append", {{C::Convert}, false, [](O& o, S) { o.append = true; }}},
        {"--emulate", {{C::Send}, false, [](O& o, S) { o.emulate = true; }}},
        {"--machine",
         {{C::Send, C::Convert}, true, [](O& o, S v) { o.machine = ParseMachine(v); }}},
        {"--rom", {{C::Send, C::Convert}, true, [](O& o, S v) { o.roms.push_back(v); }}},
        {"--after",
         {{C::Send, C::Convert}, true, [](O& o, S v) { o.afterSeconds = ParseAfter(v); }}},
    };
    return rules;
}

// Help and Version return before CheckComplete, so only the commands in Commands() reach this
// count.
std::size_t FileCount(TCommand command) {
    switch (command) {
        case TCommand::Ports:
            return 0;
        case TCommand::Convert:
            return 2;
        default:
            return 1;
    }
}

std::string FileWords(TCommand command) {
    switch (command) {
        case TCommand::Ports:
            return "no file";
        case TCommand::Convert:
            return "INPUT and OUTPUT";
        default:
            return "one FILE";
    }
}

void ApplyOption(TCliOptions& options, const std::vector<std::string>& args, std::size_t& i) {
    // "--baud=9600" splits at the first '=' into --baud and 9600. Without '=', the next word is
    // taken and i is advanced, so the caller's loop skips that word. Checks run in this order:
    // unknown name, wrong command, missing value, unwanted value.
    std::string name = args[i];
    std::optional<std::string> value;
    if (const auto equals = name.find('='); equals != std::string::npos) {
        value = name.substr(equals + 1);
        name.erase(equals);
    }
    const auto rule = OptionRules().find(name);
    if (rule == OptionRules().end()) ThrowUsage("unknown option " + name);
    const auto& allowed = rule->second.commands;
    if (std::find(allowed.begin(), allowed.end(), options.command) == allowed.end()) {
        ThrowUsage(name + " is not an option of " + CommandName(options.command));
    }
    if (rule->second.takesValue && !value) {
        // i + 1 reaching the size means the option is the last word, with nothing left to take as
        // its value.
        if (i + 1 >= args.size()) ThrowUsage(name + " needs a value");
        value = args[++i];
    }
    // A flag written with '=' is refused even with nothing after it: "--force=" gives a present,
    // empty value.
    if (!rule->second.takesValue && value) ThrowUsage(name + " takes no value");
    // value_or("") hands flag setters an empty string, which they ignore.
    rule->second.set(options, value.value_or(""));
}

void CheckComplete(const TCliOptions& options) {
    // The file count is checked before the port, so a missing file is reported first.
    if (options.files.size() != FileCount(options.command)) {
        ThrowUsage(CommandName(options.command) + " takes " + FileWords(options.command) +
                   " (see dazov-cli " + CommandName(options.command) + " --help)");
    }
    const bool transfer = options.command == TCommand::Receive ||
                          options.command == TCommand::Send ||
                          options.command == TCommand::Cartridge;
    if (transfer && options.port.empty()) {
        ThrowUsage("--port PORT is needed: a name from 'dazov-cli ports' or a path");
    }
}

}  // namespace

std::string LineSpeedsText() {
    std::string speeds;
    // Joined with ", " and no separator before the first: speeds 110 and 300 give "110, 300".
    for (const int speed : kLineSpeeds) {
        speeds += (speeds.empty() ? "" : ", ") + std::to_string(speed);
    }
    return speeds;
}

TCliOptions ParseCommandLine(const std::vector<std::string>& args) {
    TCliOptions options;
    if (args.empty()) {
        ThrowUsage("say which command: ports, receive, send, convert, info or cartridge");
    }
    const std::string& first = args[0];
    // --help first returns the default options, whose command is Help, without reading the rest.
    if (first == "--help" || first == "-h") return options;
    if (first == "--version") {
        options.command = TCommand::Version;
        return options;
    }
    const auto command = Commands().find(first);
    if (command == Commands().end()) {
        ThrowUsage(
            "the first word is a command (ports, receive, send, convert, info, cartridge), --help "
            "or "
            "--version, not '" +
            first + "'");
    }
    options.command = command->second;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A --help after the command returns at once with help set, so the later words and the
        // file count go unchecked.
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            options.help = true;
            return options;
        }
        // After "--", every word is a file, even one starting with '-'.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            ApplyOption(options, args, i);
        } else {
            options.files.push_back(arg);
        }
    }
    CheckComplete(options);
    return options;
}
