// The program: the window on the real serial link, with the real conversions.
#include <QApplication>
#include <memory>

#include "application_setup.h"
#include "file_dialogs.h"
#include "locale_clock.h"
#include "message_boxes.h"
#include "port_list.h"
#include "qt_serial_link.h"
#include "standard_conversions.h"
#include "transfer_state.h"
#include "unit1a.h"

int main(int argc, char** argv) {
    // The program reads no command line; Qt gets only the program's name.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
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
    QObject::connect(&link, &TQtSerialLink::BytesArrived, &FormMain, &TFormMain::PortRxChar);
    QObject::connect(&link, &TQtSerialLink::PortFailed, &FormMain, &TFormMain::PortFailed);
    FormMain.show();
    return application.exec();
}
