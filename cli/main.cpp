// dazov-cli: the transfers and conversions of the window, from a terminal or a script.
#include <unistd.h>

#include <QCoreApplication>
#include <iostream>

#include "cartridge_command.h"
#include "cli_options.h"
#include "console_view.h"
#include "convert_command.h"
#include "dazov_version.h"
#include "exit_codes.h"
#include "help_text.h"
#include "info_command.h"
#include "interrupt_watch.h"
#include "port_problem.h"
#include "ports_command.h"
#include "receive_command.h"
#include "send_command.h"

namespace {

// Help comes before everything else: --help with any command prints that command's text on stdout,
// before a console view exists.
int RunCommand(const TCliOptions& options) {
    if (options.command == TCommand::Help || options.help) {
        std::cout << HelpText(options.command);
        return kExitDone;
    }
    // The view writes to stderr, which keeps stdout free for command results. The progress bar is
    // enabled only when stderr is a terminal.
    TConsoleView view(stderr, options.quiet, isatty(STDERR_FILENO) == 1);
    try {
        switch (options.command) {
            case TCommand::Version:
                std::cout << "dazov-cli " << kDazovVersion << '\n';
                return kExitDone;
            case TCommand::Ports:
                return RunPorts(std::cout, std::cerr);
            // Only a transfer takes Ctrl-C over, to end itself cleanly.
            case TCommand::Receive: {
                // The watch lives only inside this block. Its destructor restores the default
                // handlers once the transfer returns or throws, before the catch clauses run.
                TInterruptWatch interrupts;
                return RunReceive(options, view, interrupts);
            }
            case TCommand::Send: {
                TInterruptWatch interrupts;
                return RunSend(options, view, interrupts);
            }
            case TCommand::Cartridge: {
                TInterruptWatch interrupts;
                return RunCartridge(options, view, interrupts);
            }
            case TCommand::Convert:
                return RunConvert(options, view);
            case TCommand::Info:
                return RunInfo(options, std::cout);
            case TCommand::Help:
                break;
        }
    } catch (const PortError& error) {
        // Each handler closes the progress bar before its message. The specific types are caught
        // ahead of std::exception, so their own exit codes are kept.
        view.EndBar();
        std::cerr << "dazov-cli: " << PortProblemText(error) << '\n';
        return kExitPort;
    } catch (const TCliFailure& failure) {
        view.EndBar();
        std::cerr << "dazov-cli: " << failure.what() << '\n';
        return failure.Code();
    } catch (const std::exception& error) {
        // What the engine refuses before a transfer has begun: a file it cannot create.
        view.EndBar();
        std::cerr << "dazov-cli: " << error.what() << '\n';
        return kExitUsage;
    }
    return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt gets only the program's name; the command line is dazov-cli's own.
    int qtArgc = argc > 0 ? 1 : 0;
    // qtArgc is a named variable because QCoreApplication keeps a reference to its argc for as
    // long as the application lives.
    QCoreApplication application(qtArgc, argv);
    TCliOptions options;
    try {
        // argv[0] is dropped. A parse failure exits with its own code, and the message points to
        // --help.
        options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const TCliFailure& failure) {
        std::cerr << "dazov-cli: " << failure.what() << "\nTry 'dazov-cli --help'.\n";
        return failure.Code();
    }
    return RunCommand(options);
}
