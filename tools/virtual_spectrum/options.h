#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "play_load.h"
#include "play_save.h"

enum class TMode { Help, Save, Load };
// What a save sends: a snapshot file as it is, or a data file behind the header that the
// matching SAVE *"b" statement would send.
enum class TSource { None, Snapshot, Code, Screen, Program, Numbers, Characters };

struct TToolOptions {
    TMode mode = TMode::Help;
    std::string link;
    std::optional<std::chrono::milliseconds> timeout;

    TSource source = TSource::None;
    std::string sourceFile;
    std::optional<std::uint16_t> start;
    std::optional<std::uint16_t> line;
    char name = 0;
    TSaveSettings save;

    std::string out;
    bool dataOnly = false;
    TLoadSettings load;
};

// args excludes the program's name. Throws TUsageError with a message for the user.
TToolOptions ParseOptions(const std::vector<std::string>& args);
std::string UsageText();
