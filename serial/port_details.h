#pragma once

#include <string>
#include <vector>

#include "system_files.h"

// What the system knows of one serial port; a fact it does not know is left empty.
struct TPortDetails {
    std::string name;          // as the port list shows it: "ttyUSB0"
    std::string devicePath;    // "/dev/ttyUSB0"
    std::string linkTarget;    // where a link such as /dev/ttyVSPEC leads: "/dev/pts/3"
    std::string byIdPath;      // "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5XK3RJT-if00-port0"
    std::string description;   // the adapter's own words: "FT232R USB UART"
    std::string manufacturer;  // "FTDI"
    std::string usbId;         // USB vendor:product, "0403:6001"
    std::string driver;        // the kernel driver, "ftdi_sio"
};

// What /dev and /sys tell of the port: its path, link, by-id name, USB id and driver.
TPortDetails ReadPortDetails(const std::string& portName, const TSystemFiles& system);

// The kernel driver behind a port given by name or path ("ttyUSB0", a by-id link), or empty.
std::string PortDriver(const std::string& portName, const TSystemFiles& system);

// One fact a line, for a tooltip or a terminal: the device path first, then each other
// fact that is known, labelled ("by-id: …", "maker: FTDI", "driver: ftdi_sio").
std::vector<std::string> FormatPortDetails(const TPortDetails& details);
