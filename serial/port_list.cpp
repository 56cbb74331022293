#include "port_list.h"

#include <QSerialPortInfo>

#include "port_names.h"

std::vector<std::string> ListSerialPorts() {
    std::vector<std::string> names = VirtualSerialPorts("/dev");
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        names.push_back(port.portName().toStdString());
    }
    return SortedPortNames(std::move(names));
}
