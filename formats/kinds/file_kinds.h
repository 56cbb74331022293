#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a receive writes into a file, chosen by the file's extension.
enum class TSaveFormat {
    Snapshot,    // the 9-byte block header, then the data, as they travelled
    Tap,         // a TAP tape image
    Tzx,         // a TZX tape image
    Headerless,  // the data bytes alone
    Cartridge,   // not a block: a whole microdrive cartridge, read through the Spectrum
};

// What a send does with a file, chosen by its extension (and, for a screen, its size).
enum class TSendKind {
    BlockFile,        // its first 9 bytes are the block header, the rest the data
    BareScreen,       // 6912 screen bytes, sent behind a screen header made on the fly
    TapeImage,        // read as a tape, its chosen blocks sent one after another
    Cartridge,        // a microdrive cartridge image: never sent, converted to a tape instead
    MachineSnapshot,  // a whole machine (.z80, .sna, .szx), restored by a loader of ours
    BasicText,        // a program as text, made into the program and sent as SAVE sends it
};

// One extension the program knows. Rows with the same filter name share one dialog filter.
struct TFileKind {
    const char* extension;   // lower case, dot included
    TSaveFormat save;        // what a receive into a file of this name writes
    TSendKind send;          // what a send of such a file does
    const char* saveFilter;  // its filter in the save dialog; "" for none
    const char* openFilter;  // its filter in the open dialog; "" for none
    const char* help;        // what the file holds, for the command line's help
};

TSaveFormat SaveFormatOf(const std::string& path);
bool IsTapeImagePath(const std::string& path);
bool IsMachineSnapshotPath(const std::string& path);
// An .mdr microdrive cartridge image: what a cartridge read writes.
bool IsCartridgeImagePath(const std::string& path);
// A .bas file: a BASIC program written as text.
bool IsBasicTextPath(const std::string& path);
bool IsTapeSaveFormat(TSaveFormat format);

// A 6912-byte ".scr" file: a screen's bytes without a header, sent behind one made on the fly.
bool IsBareScreenFile(const std::string& path, std::uintmax_t size);

// The dialogs' filters, "Name (*.a;*.b)", in the order the rows first name them.
std::vector<std::string> SaveDialogFilters();
std::vector<std::string> OpenDialogFilters();

// "  .tap, .tzx     a TAP or TZX tape image" lines for the receive help, one per save format.
std::string ReceiveFormatsHelp();
