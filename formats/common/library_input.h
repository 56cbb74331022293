#pragma once

#include <libspectrum.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Every reader that hands an outside file to libspectrum (tape images, snapshots,
// cartridges) takes it through ReadLibraryInput first, and tells the library the type that
// comes back. Left to guess, libspectrum goes by the bytes whatever the file is called: a
// good tape can read as another format, some of whose readers crash on damaged input, and a
// few bytes that look compressed make it unpack without end.

enum class TImageClass { Tape, Snapshot, Cartridge };

// One kind of file, as its extension names it.
struct TLibraryInputKind {
    std::string_view extension;   // lower case, dot included
    std::string_view formatName;  // "TZX", for messages
    TImageClass imageClass;
    libspectrum_id_t type;       // what libspectrum is told the file is
    std::size_t largestFile;     // in bytes: no real file of the kind is longer
    std::string_view signature;  // what every such file starts with; empty where none
};

struct TLibraryInput {
    const TLibraryInputKind* kind = nullptr;
    std::vector<std::uint8_t> bytes;
};

// Reads the file for a reader of imageClass and makes sure it may go to libspectrum as the
// kind its extension (in any case) names: that kind is one of the class, the file is no
// longer than any real one (only that much is ever read), it is not a compressed file the
// library would unpack, it starts as its format does (for a TAP: its blocks' lengths fill
// the file exactly), and a tape has no more parts than any real one. Anything else throws
// TransferError "<refusal>: <what is wrong>", saying what the file looks like where that
// is known.
TLibraryInput ReadLibraryInput(const std::string& path, TImageClass imageClass,
                               const std::string& refusal);
