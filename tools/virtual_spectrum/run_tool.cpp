/*
 * Runs the command-line tool. RunTool parses the options and hands off to Save or Load. Each of
 * these makes a TVirtualPort, announces its link, plays the transfer under one overall deadline
 * and prints the blocks it saw. Failures arrive as the four tool error types, and RunTool turns
 * each into a message on err and an exit code. The way a transfer ended maps to the remaining
 * codes.
 */
#include "run_tool.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "file_bytes.h"
#include "options.h"
#include "tool_errors.h"
#include "virtual_port.h"

namespace {

// Wraps the file's bytes in block form by source kind; a snapshot or no source sends the file
// unchanged.
TBytes BuildStream(const TToolOptions& o) {
    const TBytes file = ReadFileBytes(o.sourceFile);
    try {
        switch (o.source) {
            case TSource::Code:
                // Dereferences start unchecked, so the options must carry a start for Code,
                // Numbers and Characters.
                return CodeStream(file, *o.start);
            case TSource::Screen:
                return ScreenStream(file);
            case TSource::Program:
                // A program with no line given does not autostart; with no start it uses
                // kProgramStart.
                return ProgramStream(file, o.line.value_or(kNoAutostart),
                                     o.start.value_or(kProgramStart));
            case TSource::Numbers:
                return ArrayStream(file, TArrayKind::Numbers, o.name, *o.start);
            case TSource::Characters:
                return ArrayStream(file, TArrayKind::Characters, o.name, *o.start);
            case TSource::Snapshot:
            case TSource::None:
                break;
        }
    } catch (const TBlockError& error) {
        // The file's name goes before the message so the user knows which file failed, and the
        // type stays TBlockError so RunTool still returns kExitFile.
        throw TBlockError(o.sourceFile + " " + error.what());
    }
    return file;
}

// Run through sudo to make a link in /dev, the port goes to the user who ran sudo, so that
// Dazov, run by that user, can open it.
std::optional<TVirtualPort::TOwner> SudoUser() {
    const char* user = std::getenv("SUDO_UID");
    const char* group = std::getenv("SUDO_GID");
    // Both must be set; without them the port keeps the user of this process.
    if (!user || !group) return std::nullopt;
    try {
        // stoul throws invalid_argument or out_of_range, both logic_error, for text that is no
        // number; it stops at the first non-digit, so "12x" gives 12.
        return TVirtualPort::TOwner{static_cast<uid_t>(std::stoul(user)),
                                    static_cast<gid_t>(std::stoul(group))};
    } catch (const std::logic_error&) {
        throw TPortError("SUDO_UID and SUDO_GID are not user and group numbers");
    }
}

TDeadline Overall(const TToolOptions& o) {
    // With no timeout the run waits for ever.
    return o.timeout ? TDeadline::After(*o.timeout) : TDeadline::Never();
}

void ShowBlocks(std::ostream& out, const TBytes& stream) {
    int number = 0;
    // Blocks are numbered from 1, as pauseBefore numbers them.
    for (const TLoadedBlock& block : SplitBlocks(stream)) {
        out << "Block " << ++number << ": ";
        // A header cut short shows only the bytes taken and their count, since its length cannot
        // be read yet.
        if (block.headerBytes < TBlockHeader::kSize) {
            out << "header cut short\n  header "
                << HexBytes(block.header.bytes.data(), block.headerBytes) << " ("
                << block.headerBytes << " of 9 bytes)\n";
        } else {
            out << DescribeHeader(block.header) << "\n  header "
                << HexBytes(block.header.bytes.data(), TBlockHeader::kSize) << "\n  data "
                << block.dataBytes << " of " << block.header.Length() << " bytes\n";
        }
    }
}

void Announce(std::ostream& out, const TVirtualPort& port, const TPortReady& portReady,
              const char* waiting) {
    // The caller hears of the link before anything waits on the PC, so a run killed while waiting
    // can still have its link removed.
    portReady(port.LinkPath());
    out << "Port ready: " << port.LinkPath() << " -> " << port.DevicePath() << "\n"
        << waiting << std::endl;
}

int Save(const TToolOptions& o, std::ostream& out, const TPortReady& portReady) {
    // The stream is built and shown before the port exists, so a bad file fails before any link
    // appears.
    const TBytes stream = BuildStream(o);
    ShowBlocks(out, stream);

    TVirtualPort port(o.link, SudoUser());
    Announce(out, port, portReady, "Waiting for the PC to open it");
    const TSaveResult result = PlaySave(port, stream, o.save, Overall(o));
    out << "Sent " << result.sent << " of " << stream.size() << " bytes\n";
    switch (result.end) {
        case TEnd::Done:
            return kExitDone;
        case TEnd::PeerClosed:
            out << "The PC closed its end before taking every byte\n";
            return kExitIncomplete;
        case TEnd::TimedOut:
            out << "Timed out\n";
            return kExitTimedOut;
    }
    return kExitDone;
}

int Load(const TToolOptions& o, std::ostream& out, const TPortReady& portReady) {
    std::ofstream file;
    // The output file is created before the port, so an unwritable path fails before the PC sends
    // anything.
    if (!o.out.empty()) file = CreateOutputFile(o.out);

    TVirtualPort port(o.link, SudoUser());
    Announce(out, port, portReady, "Waiting for the PC to send");
    const TLoadResult result = PlayLoad(port, o.load, Overall(o));

    // Blocks are shown and the file written however the load ended, so a cut or timed-out load
    // keeps what came.
    ShowBlocks(out, result.stream);
    out << "Took " << result.stream.size() << " bytes\n";
    // Relies on stopped being true only when stopAfter was set.
    if (result.stopped) out << "Stopped taking bytes after " << *o.load.stopAfter << ", as asked\n";
    if (!o.out.empty()) {
        // With dataOnly the headers go: one whole block of 9 header bytes and 6912 data bytes
        // writes 6912 bytes.
        const TBytes bytes = o.dataOnly ? DataOnly(result.stream) : result.stream;
        WriteFileBytes(file, o.out, bytes);
        out << "Wrote " << bytes.size() << " bytes to " << o.out << "\n";
    }
    switch (result.end) {
        case TEnd::Done:
            return kExitDone;
        case TEnd::PeerClosed:
            // The PC closing after the asked-for stop is the expected end, so it counts as done.
            if (result.stopped) {
                out << "The PC closed its end\n";
                return kExitDone;
            }
            out << "The PC closed its end before the block was whole\n";
            return kExitIncomplete;
        case TEnd::TimedOut:
            out << "Timed out\n";
            return kExitTimedOut;
    }
    return kExitDone;
}

}  // namespace

int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const TPortReady& portReady) {
    // Messages name the tool this way whatever name it was started by.
    const std::string program = "virtual_spectrum";
    // No arguments at all is a usage error with the usage on err, unlike the help mode, which
    // prints to out and succeeds.
    if (args.empty()) {
        err << UsageText();
        return kExitUsage;
    }
    try {
        const TToolOptions options = ParseOptions(args);
        switch (options.mode) {
            case TMode::Help:
                out << UsageText();
                return kExitDone;
            case TMode::Save:
                return Save(options, out, portReady);
            case TMode::Load:
                return Load(options, out, portReady);
        }
    } catch (const TUsageError& error) {
        // Only usage errors add the hint to ask for help.
        err << program << ": " << error.what() << "\nRun '" << program << " --help' for usage.\n";
        return kExitUsage;
    } catch (const TFileError& error) {
        err << program << ": " << error.what() << "\n";
        return kExitFile;
    } catch (const TBlockError& error) {
        err << program << ": " << error.what() << "\n";
        return kExitFile;
    } catch (const TPortError& error) {
        err << program << ": " << error.what() << "\n";
        return kExitPort;
    }
    // Reached only when mode holds a value outside the enum.
    return kExitDone;
}
