#pragma once

#include <string>

#include "system_files.h"

// A send waits until each byte has left the PC, because the Interface 1 takes one byte per
// handshake. Some USB adapters' drivers cannot tell when that is, and ch341 before Linux
// 6.14 ignores CTS altogether. For such a driver: what it cannot do and the cure; otherwise
// empty. kernelRelease is uname's release, "6.1.0-18-amd64"; empty when unknown.
std::string AdapterWarning(const std::string& driver, const std::string& kernelRelease);

// The warning for the adapter behind a port, from its driver and the running kernel.
std::string AdapterWarningForPort(const std::string& portName, const TSystemFiles& system);
