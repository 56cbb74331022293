// The program: the window on the real serial link, with the real conversions.
#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "application_setup.h"
#include "display_check.h"
#include "file_dialogs.h"
#include "locale_clock.h"
#include "message_boxes.h"
#include "port_list.h"
#include "program_command_line.h"
#include "qt_serial_link.h"
#include "standard_conversions.h"
#include "transfer_state.h"
#include "unit1a.h"

namespace {

std::string Environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
}

QtMessageHandler qtMessages = nullptr;

// Qt aborts when the display it was given cannot be reached; the user hears why instead.
void ExplainFatalStart(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) return qtMessages(type, context, text);
    std::cerr << UnreachableDisplayText(Environment);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before the application is made: that would need a display.
    const TProgramCommandLine commandLine =
        ReadProgramCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (!commandLine.openWindow) {
        std::cout << commandLine.out;
        std::cerr << commandLine.err;
        return commandLine.exitCode;
    }
    if (const std::string missing = MissingDisplayText(Environment); !missing.empty()) {
        std::cerr << missing;
        return 1;
    }
    // Qt gets only the program's name.
    int qtArgc = argc > 0 ? 1 : 0;
    qtMessages = qInstallMessageHandler(ExplainFatalStart);
    QApplication application(qtArgc, argv);
    qInstallMessageHandler(qtMessages);
    SetUpApplication(application);

    auto state = std::make_unique<TTransferState>();
    TQtSerialLink link;
    TLocaleClock clock;
    TQtMessageBoxes boxes;
    TQtFileDialogs dialogs(boxes);
    // The port list, read again whenever the user opens it; the link learns the names, so
    // that it can tell a port that went away from one that never was.
    const auto listPorts = [&link] {
        std::vector<TListedPort> listed;
        std::vector<std::string> names;
        for (const TPortDetails& port : ListPortDetails()) {
            listed.push_back({port.name, FormatPortDetails(port)});
            names.push_back(port.name);
        }
        link.RememberListedPorts(names);
        return listed;
    };
    TFormMain FormMain(*state, link, listPorts, StandardConversions(), clock, dialogs, boxes);
    FormMain.show();
    return application.exec();
}
