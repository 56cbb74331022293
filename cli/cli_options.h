#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "serial_link.h"

enum class TCommand { Help, Version, Ports, Receive, Send, Convert, Info, Cartridge };

// The command line, checked: every value is one the command can use.
struct TCliOptions {
    TCommand command = TCommand::Help;
    bool help = false;  // --help after a command: that command's help
    std::string port;
    int baud = TLineSettings{}.baudRate;
    int count = 1;  // 0: until interrupted
    std::optional<double> timeoutSeconds;
    bool force = false;
    bool quiet = false;
    bool autoload = false;
    std::optional<std::string> blocks;  // --blocks LIST as given
    bool keepLoader = false;
    std::map<int, std::uint16_t> starts;  // --start N:ADDRESS, by row number
    bool raw = false;                     // send a file that has no block header
    bool fast = false;                    // a snapshot's RAM through the fast receiver
    bool list = false;
    std::optional<int> borderColour;         // a PNG's border, 0 to 7; none without --border
    int scale = 1;                           // a PNG's enlargement
    std::optional<int> block;                // convert: the tape's block, as info numbers it
    std::optional<std::uint16_t> start;      // convert: bytes at this address
    std::string name;                        // convert: the tape blocks' name; a program's name
    std::optional<std::uint16_t> autostart;  // a BASIC text's line to start at
    bool append = false;                     // convert: add to the tape image OUTPUT
    int drive = 1;                           // the microdrive a cartridge is read from
    bool emulate = false;                    // send: load the tape in Dazov's Spectrum first
    std::optional<int> machine;              // the emulated Spectrum: 48 or 128
    std::vector<std::string> roms;           // its ROM images, 0 then 1
    std::optional<double> afterSeconds;      // take its state this long after the tape
    bool writeCartridge = false;             // cartridge --write: an image onto the cartridge
    std::vector<std::string> files;
};

// The speeds --baud takes, as a list for the user: "110, 300, ..., 19200".
std::string LineSpeedsText();

// args excludes the program's name. Throws TCliFailure (kExitUsage) with a message.
TCliOptions ParseCommandLine(const std::vector<std::string>& args);
