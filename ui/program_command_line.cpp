/*
 * Turns the program's arguments into a decision. With no arguments the window opens. A lone --help
 * or --version sets text for stdout and exit code zero. Anything else sets an error for stderr and
 * exit code 2.
 */
#include "program_command_line.h"

#include "dazov_version.h"

namespace {

constexpr char kHelp[] = R"(Usage: dazov [--help | --version]

Opens the Dazov window, which moves files between this PC and a ZX Spectrum with the
Interface 1 over its RS-232 port. Get File (F2) takes a block that the Spectrum sends
with SAVE *"b" and keeps it as a block file, a TAP or TZX tape image or the bytes alone,
with a listing of a program and a screen file of a screen; into a .mdr name it reads a
whole microdrive cartridge. Put File (F3) sends a file, the blocks of a tape image (TAP,
TZX, PZX) or a whole machine snapshot (.z80, .sna, .szx) to a Spectrum waiting in
LOAD *"b". A double-click on a log line that names a screen shows its picture, which
can be saved as PNG. F12 closes the window. Dazov keeps no settings.

  --help       print this help and exit
  --version    print the version and exit

dazov-cli does the same transfers and conversions from a terminal or a script.
)";

}  // namespace

TProgramCommandLine ReadProgramCommandLine(const std::vector<std::string>& args) {
    TProgramCommandLine answer;
    // No arguments keeps the defaults: open the window, exit code 0, nothing printed.
    if (args.empty()) return answer;
    answer.openWindow = false;
    if (args.size() == 1 && args[0] == "--help") {
        answer.out = kHelp;
    } else if (args.size() == 1 && args[0] == "--version") {
        answer.out = std::string("dazov ") + kDazovVersion + '\n';
    } else {
        // The window takes nothing else; a word meant for it is better refused than ignored.
        answer.exitCode = 2;
        // This message is kept when every argument is --help or --version but there are several,
        // e.g. "--help --version".
        answer.err = "dazov: give --help or --version alone\n";
        for (const std::string& arg : args) {
            // The first unknown word is named, e.g. "-v" gives "dazov: '-v' is not an option of
            // the window".
            if (arg != "--help" && arg != "--version") {
                answer.err = "dazov: '" + arg + "' is not an option of the window\n";
                break;
            }
        }
        // Appended after either message, so the hint always ends the error text.
        answer.err += "Try 'dazov --help'.\n";
    }
    return answer;
}
