#include "ports_command.h"

#include <QSerialPortInfo>
#include <filesystem>

#include "exit_codes.h"
#include "port_list.h"

namespace {

// Name, device path, description and maker, separated by tabs for scripts.
std::string PortLine(const std::string& name) {
    std::string path = "/dev/" + name;
    std::string description;
    std::string maker;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        if (port.portName().toStdString() != name) continue;
        path = port.systemLocation().toStdString();
        description = port.description().toStdString();
        maker = port.manufacturer().toStdString();
    }
    std::error_code error;
    if (description.empty() && std::filesystem::is_symlink(path, error)) {
        description = "link to " + std::filesystem::read_symlink(path, error).string();
    }
    return name + "\t" + path + "\t" + description + "\t" + maker;
}

}  // namespace

int RunPorts(std::ostream& out, std::ostream& err) {
    const std::vector<std::string> names = ListSerialPorts();
    if (names.empty()) err << "No serial ports found\n";
    for (const std::string& name : names) out << PortLine(name) << '\n';
    return kExitDone;
}
