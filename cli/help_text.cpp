/*
 * Builds the text that --help prints. It joins fixed raw-string sections with two parts made at
 * run time: the receive formats list and a speeds line. The five commands that can end in a
 * transfer or a conversion, plus the overview, get the shared exit-code table appended; ports and
 * info get none. Each raw string that follows other text starts with a newline, so the sections
 * join with a blank line between them.
 */
#include "help_text.h"

#include "file_kinds.h"

namespace {

// The shared exit-code table. Its numbers are the TExitCode values 0, 1, 2, 3 and 130, so a change
// to that enum must be made here as well.
constexpr char kExitCodes[] = R"(
Exit codes:
  0    done
  1    the transfer failed (Transfer Error, the Spectrum stopped, a time-out, a
       conversion failed; the main output is still made as the window makes it)
  2    wrong usage, or an input that cannot be read
  3    the port could not be opened
  130  interrupted (Ctrl-C or SIGTERM); a receive keeps every byte it took
)";

// The text for TCommand::Help and for any command that has no text of its own. It names every
// command and how to ask for its options.
constexpr char kOverview[] = R"(Usage: dazov-cli COMMAND [OPTIONS] ...

Moves files between this PC and a ZX Spectrum with the Interface 1, from a terminal or a
script; the same transfers and conversions as the Dazov window.

Commands:
  ports                         list the serial ports
  receive --port PORT FILE      take a block the Spectrum sends with SAVE *"b"
  send --port PORT FILE         send a file to a Spectrum waiting in LOAD *"b"
  convert INPUT OUTPUT          turn a block, screen, tape or bytes into a tape, ...
  info FILE                     what a file holds
  cartridge --port PORT OUT.mdr read a whole microdrive cartridge into an image

  dazov-cli COMMAND --help      the command's options
  dazov-cli --version           the version

The activity log goes to stderr, with a progress bar when stderr is a terminal.
)";

// Shown alone, with neither the speeds nor the exit codes, because ports opens no port and does no
// transfer.
constexpr char kPorts[] = R"(Usage: dazov-cli ports

Lists the serial ports the window would list, one a line, separated by tabs: the name,
the device path, then what the system says of it (description, maker). Says so on
stderr when there are none.
)";

// Ends in the middle of a sentence, on a colon. HelpText inserts ReceiveFormatsHelp() right after
// it to list the extensions, so this text must keep ending on that lead-in.
constexpr char kReceive[] =
    R"(Usage: dazov-cli receive --port PORT [--baud N] [--count N] [--timeout S]
                         [--force] [--quiet] FILE

Waits for a block that the Spectrum sends with SAVE *"b" and stores it as Get File does;
a program also gives FILE.BAS, a screen FILE.SCR. The extension of FILE chooses:
)";

// The receive options that follow the formats list. The leading newline separates them from that
// list.
constexpr char kReceiveOptions[] = R"(
  --port PORT    a name from 'dazov-cli ports' (ttyUSB0) or a path (/dev/ttyUSB0)
  --baud N       the speed; the Spectrum must match it: FORMAT "b";N
  --count N      take N blocks in a row; 0 takes blocks until interrupted (or, with
                 --timeout, until none comes within the time). Into a .tap or .tzx
                 FILE the blocks are added to that one image in order; otherwise the
                 second goes to NAME-2.ext, the third to NAME-3.ext, ...
  --timeout S    give up when no byte has come for S seconds (default: wait for ever)
  --force        replace FILE (and NAME-2.ext ...) if it exists
  --quiet        print only errors
)";

// Both usage forms of send, the plain one and the --emulate one, followed by every option.
// HelpText appends the speeds line and the exit codes.
constexpr char kSend[] =
    R"(Usage: dazov-cli send --port PORT [--baud N] [--autoload] [--raw] [--fast] [--quiet]
                     [--autostart LINE] [--name NAME] FILE
       dazov-cli send --port PORT [--baud N] [--fast] --emulate [--machine 48|128]
                      [--rom FILE]... [--after SECONDS] TAPE

Sends FILE to a Spectrum waiting in LOAD *"b", byte by byte, as Put File does: a
snapshot file as it is, a 6912-byte .scr file behind a screen header made for it, a
tape image block by block, its BASIC loader made to load from the serial line, a
machine snapshot (.z80, .sna, .szx) whole, through a loader of its own, after its
summary, a BASIC text (.bas) made into the program, as if typed on the Spectrum.

  --port PORT    a name from 'dazov-cli ports' (ttyUSB0) or a path (/dev/ttyUSB0)
  --baud N       the speed, as set on the Spectrum
  --autoload     send a one-line loader ahead of a code block, so that a plain
                 LOAD *"b" on the Spectrum fetches the code by itself
  --raw          send a file that does not start with a block header as it is
                 (for a program of your own that reads the "b" channel); without
                 it such a file is refused
  --quiet        print only errors
  --blocks LIST  for a tape image (.tap, .tzx, .pzx): the blocks to send, as
                 'dazov-cli info' numbers them (1,3-4); by default those a
                 standard loader loads
  --start N:ADDRESS
                 the address to load block N at, for a block without a header
                 (may be repeated)
  --keep-loader  send a tape's BASIC loader as it is, instead of making its
                 LOAD "" statements load from the serial line
  --autostart LINE
                 for a BASIC text: the line the program runs from once loaded
                 (by default it does not run)
  --name NAME    for a BASIC text: the program's name in the log (by default the
                 file's name, cut to 10 characters)
  --fast         for a machine snapshot: send most of its RAM at 57600 baud (then
                 38400, then the ROM's pace, if the Spectrum does not keep up)
                 through a receiver of Dazov's; its timing is tested on an
                 emulated line only, so it is off unless asked for
  --emulate      for a tape image: load it in a Spectrum emulated inside Dazov, its
                 own loader included, and send the machine it reaches as a snapshot;
                 a tape whose blocks LOAD *"b" cannot load is refused without it
  --machine N    the emulated Spectrum: 48 or 128 (by default the tape's hardware
                 block's, else 48)
  --rom FILE     its ROM image (48: one; 128: two, 0 then 1); by default looked for
                 in $DAZOV_ROMS, ~/.local/share/dazov/roms, /usr/share/spectrum-roms
  --after S      take the machine S emulated seconds after the tape's last block,
                 instead of once the program has left the tape alone for 2 seconds
)";

// Convert uses no serial line, so HelpText adds no speeds line after this text, only the exit
// codes. It covers both usage forms: the general one and the tape-to-machine-snapshot one.
constexpr char kConvert[] =
    R"(Usage: dazov-cli convert [--force] [--quiet] [--border N] [--scale K] [--block N]
                        [--start ADDRESS] [--name NAME] [--append] [--autostart LINE]
                        INPUT OUTPUT
       dazov-cli convert [--machine 48|128] [--rom FILE]... [--after SECONDS]
                        TAPE OUT.z80|OUT.sna|OUT.szx

Turns INPUT into OUTPUT. INPUT is any Spectrum file:
  a received block (a snapshot file), converted byte for byte into what a receive
                 into OUTPUT's name would have made;
  a 6912-byte .scr file, taken as a screen;
  any file of bytes, with --start, taken as code (Bytes) loaded there;
  a tape image (.tap, .tzx, .pzx): whole into .tap or .tzx, or one block with --block;
                 whole into a cartridge image (.mdr); into .z80, .sna or .szx:
                 loaded in a Spectrum emulated inside Dazov (--machine, --rom and
                 --after as for send --emulate), the machine it reaches written as
                 a snapshot;
  a machine snapshot (.z80, .sna, .szx): the screen it shows, into .scr or .png;
  a BASIC text (.bas): the program, as if typed on the Spectrum, into .tap, .tzx or
                 .snp (a malformed line is refused with its line number and why).
OUTPUT's extension chooses:
  .tap, .tzx     a tape image, the blocks named after OUTPUT (or --name)
  .snp, .dazov   a snapshot: the block's header and data, as a receive keeps them
  .hls           the data bytes alone
  .bas           the listing of a program
  .scr           the 6912 bytes of a screen
  .png           a picture of a screen, 256 x 192
  .mdr           for a tape: its files on a microdrive cartridge, named as on the tape,
                 the first program saved as "run" with its LOADs made to load from
                 microdrive 1, so RUN starts it; a tape whose blocks only its own loader
                 reads is refused
A microdrive cartridge image (.mdr) as INPUT gives a .tap or .tzx of its whole files,
named as on the cartridge (a PRINT# file as bytes at 32768).

  --block N      for a tape image INPUT: its block N, as 'dazov-cli info' numbers them
  --start ADDR   the address the bytes load at: decimal, or hex as 0x8000, $8000, #8000
                 or 8000h; for a file of bytes, or a tape's block without a header
  --name NAME    for .tap and .tzx: the blocks' tape name (1 to 10 characters)
  --autostart LINE
                 for a BASIC text: the line the program runs from once loaded
  --append       for .tap and .tzx: add to the end of OUTPUT, made if missing, keeping
                 the blocks it holds
  --border N     for .png: a border of colour N (0 to 7, as BORDER), 32 pixels wide
  --scale K      for .png: every pixel K x K (1 to 16)
  --force        replace OUTPUT if it exists (never INPUT itself)
  --quiet        print only errors
)";

// Shown alone, without exit codes, like the ports text.
constexpr char kInfo[] = R"(Usage: dazov-cli info [--list] FILE

Shows what FILE holds: a snapshot's header as the activity log writes it, and its kind;
a 6912-byte .scr file as the screen it is; a tape image's blocks, numbered for
'dazov-cli send --blocks', with its text and archive notes; a microdrive cartridge
image's (.mdr) files and the state of each of its sectors; a machine snapshot's machine,
registers, border and what a send could not keep.

  --list         print a program's listing as well
)";

// Both the reading form and the --write form of cartridge. HelpText appends the speeds line and
// the exit codes, since both forms talk to the Spectrum over the port.
constexpr char kCartridge[] =
    R"(Usage: dazov-cli cartridge --port PORT [--baud N] [--drive N] [--force] [--quiet]
                          OUT.mdr
       dazov-cli cartridge --write --port PORT [--baud N] [--drive N] [--quiet] IN.mdr

Reads the whole microdrive cartridge in drive N (1 by default) into the .mdr image OUT.mdr,
sector for sector, through the Spectrum: type FORMAT "b";N: LOAD *"b" on it first. Dazov
sends a reader of its own, which reads every sector raw, a batch at a time, sends each
batch and goes round again until every sector has been read with good checksums or it
has gone round often enough. Sectors that never read cleanly are kept as read and named
in the report. A read that stops early keeps what it got in NAME-partial.mdr.

With --write, IN.mdr goes onto the cartridge in drive N instead: EVERYTHING ON THAT
CARTRIDGE IS REPLACED. Dazov sends a writer of its own, which refuses a write-protected
cartridge, formats it with the image's name, then writes every sector the image uses and
reads each back, writing it again up to three more times when it differs. An image that
needs more sectors than the cartridge holds is refused, naming the files that do not fit
(exit code 2); the cartridge is then left formatted.

  --port PORT    a name from 'dazov-cli ports' (ttyUSB0) or a path (/dev/ttyUSB0)
  --baud N       the speed, as set on the Spectrum
  --drive N      the microdrive, 1 to 8
  --write        write IN.mdr onto the cartridge
  --force        replace OUT.mdr if it exists
  --quiet        print only errors
)";

}  // namespace

// Chooses the text for a command by switch. Any value without a case of its own falls to the
// default branch and gets the overview.
std::string HelpText(TCommand command) {
    // Made at each call from LineSpeedsText() and a default TLineSettings, so the speeds it lists
    // and the default it names always follow those definitions rather than a copy kept here.
    const std::string speeds = "\nSpeeds: " + LineSpeedsText() + "; without --baud, " +
                               std::to_string(TLineSettings{}.baudRate) + ".\n";
    // Ports and Info return their plain text. The transfer commands also get speeds, and Convert
    // gets only the exit codes.
    switch (command) {
        case TCommand::Ports:
            return kPorts;
        case TCommand::Receive:
            return kReceive + ReceiveFormatsHelp() + kReceiveOptions + speeds + kExitCodes;
        case TCommand::Send:
            return kSend + speeds + kExitCodes;
        case TCommand::Convert:
            // Both operands are character arrays here, and two arrays cannot be added, so the
            // first is wrapped in std::string.
            return std::string(kConvert) + kExitCodes;
        case TCommand::Info:
            return kInfo;
        case TCommand::Cartridge:
            return kCartridge + speeds + kExitCodes;
        default:
            // Reached by TCommand::Help and by Version, which main routes here when --help comes
            // with it.
            return std::string(kOverview) + kExitCodes;
    }
}
