/*
 * Merges the ports Qt reports with the virtual ones found in /dev, sorts the names, reads each
 * port's facts from /dev and /sys, then adds what only Qt knows for the ports Qt reported.
 */
#include "port_list.h"

#include <QSerialPortInfo>
#include <map>

#include "port_names.h"

namespace {

// Each id is written as four lowercase hex digits, the same form as the usbId read from /sys.
std::string UsbIdText(const QSerialPortInfo& port) {
    if (!port.hasVendorIdentifier() || !port.hasProductIdentifier()) return {};
    return QString::asprintf("%04x:%04x", port.vendorIdentifier(), port.productIdentifier())
        .toStdString();
}

}  // namespace

std::vector<TPortDetails> ListPortDetails() {
    // Keyed by name so each sorted name can find its Qt record; virtual ports have none.
    std::map<std::string, QSerialPortInfo> systemPorts;
    std::vector<std::string> names = VirtualSerialPorts("/dev");
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        names.push_back(port.portName().toStdString());
        systemPorts.emplace(names.back(), port);
    }
    const TSystemFiles system;
    std::vector<TPortDetails> ports;
    // Sorting also drops a name that is both virtual and reported by Qt.
    for (const std::string& name : SortedPortNames(std::move(names))) {
        TPortDetails details = ReadPortDetails(name, system);
        if (const auto found = systemPorts.find(name); found != systemPorts.end()) {
            details.description = found->second.description().toStdString();
            details.manufacturer = found->second.manufacturer().toStdString();
            // The /sys value wins; Qt's ids fill in only when /sys gave none.
            if (details.usbId.empty()) details.usbId = UsbIdText(found->second);
        }
        ports.push_back(std::move(details));
    }
    return ports;
}
