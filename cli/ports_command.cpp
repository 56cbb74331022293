#include "ports_command.h"

#include "exit_codes.h"
#include "port_details.h"
#include "port_list.h"

int RunPorts(std::ostream& out, std::ostream& err) {
    const std::vector<TPortDetails> ports = ListPortDetails();
    if (ports.empty()) err << "No serial ports found\n";
    // One line a port, its facts separated by tabs for scripts.
    for (const TPortDetails& port : ports) {
        out << port.name;
        for (const std::string& fact : FormatPortDetails(port)) out << '\t' << fact;
        out << '\n';
    }
    return kExitDone;
}
