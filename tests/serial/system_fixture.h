#pragma once

#include <string>
#include <vector>

#include "system_files.h"
#include "temp_dir.h"

// A folder laid out as the kernel shows /dev, /sys and /proc, for the code that reads them.
// Paths are the system's ("/dev/ttyUSB0"); links are made relative, as the kernel makes them.
class TSystemFixture {
  public:
    TSystemFiles Files() const { return TSystemFiles(dir_.Root()); }
    std::filesystem::path At(const std::string& systemPath) const;

    void AddFile(const std::string& systemPath, const std::string& text = "");
    void AddLink(const std::string& systemPath, const std::string& systemTarget);
    // A USB serial adapter: its device, its tty in /sys under the USB device with the ids,
    // and the driver. usbSerial: a ttyUSB port of a usb-serial driver; otherwise a tty of
    // the USB interface itself, as cdc_acm makes.
    void AddUsbAdapter(const std::string& name, const std::string& driver,
                       const std::string& vendor, const std::string& product, bool usbSerial);
    // A serial port on the main board, with no USB device above it.
    void AddBoardPort(const std::string& name);
    void SetKernelRelease(const std::string& release);
    // A process with each file open, as /proc/<pid>/fd shows it.
    void AddProcess(int pid, const std::string& name, const std::vector<std::string>& openFiles);

  private:
    // A tty of the device, whose driver is that folder's, with its /sys/class and /dev names.
    void AddTty(const std::string& name, const std::string& device,
                const std::string& driverFolder);

    TTempDir dir_;
    int usbDevices_ = 0;
};
