#include "fuse_spectrum.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "external_tools.h"
#include "spectrum_roms.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Roms(TFuseMachine machine) {
    if (machine == TFuseMachine::Spectrum128K) return {"128-0.rom", "128-1.rom", "if1-2.rom"};
    return {"48.rom", "if1-2.rom"};
}

std::string MachineOptions(TFuseMachine machine) {
    if (machine == TFuseMachine::Spectrum128K) {
        return "--machine 128 --rom-128-0 128-0.rom --rom-128-1 128-1.rom";
    }
    return "--machine 48 --rom-48 48.rom";
}

void WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        if (n < 0 && errno != EINTR && errno != EAGAIN) return;
    }
}

}  // namespace

std::string TFuseSpectrum::MissingParts(TFuseMachine machine) {
    std::string missing;
    RomFolder(Roms(machine), missing);
    if (FindTool("fuse-sdl").empty())
        missing += (missing.empty() ? "" : "; ") + std::string("fuse-sdl");
    return missing;
}

TFuseSpectrum::TFuseSpectrum(const std::string& folder, const std::string& tape,
                             const std::string& cartridge, const std::string& debuggerScript,
                             TFuseMachine machine)
    : folder_(folder) {
    // Fuse is given the ROMs by their plain names in its own folder: with an absolute path
    // it was seen not to auto-load the tape.
    std::string missing;
    const fs::path roms = RomFolder(Roms(machine), missing);
    for (const std::string& rom : Roms(machine)) {
        fs::copy_file(roms / rom, fs::path(folder) / rom, fs::copy_options::overwrite_existing);
    }
    const std::string rx = folder + "/rx";
    const std::string tx = folder + "/tx";
    if (mkfifo(rx.c_str(), 0600) != 0 || mkfifo(tx.c_str(), 0600) != 0) {
        throw std::runtime_error("cannot make Fuse's RS-232 FIFOs");
    }
    // Held open both ways, so neither end ever sees the other close.
    toSpectrum_ = open(rx.c_str(), O_RDWR | O_CLOEXEC);
    fromSpectrum_ = open(tx.c_str(), O_RDWR | O_CLOEXEC);
    fs::create_directories(folder + "/home");
    const std::string command =
        "cd " + Quoted(folder) + " && exec fuse-sdl " + MachineOptions(machine) +
        " --interface1 --rom-interface-1 if1-2.rom --no-sound --speed 10000 --rs232-rx rx"
        " --rs232-tx tx --tape " +
        Quoted(tape) + (cartridge.empty() ? "" : " --microdrive-file " + Quoted(cartridge)) +
        " --debugger-command " + Quoted(debuggerScript);
    // Now and then it fails at start with "error initialising": it is started again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        fuse_ = std::make_unique<TChildProcess>(
            "/bin/sh", std::vector<std::string>{"-c", command},
            std::vector<std::string>{"HOME=" + folder + "/home", "SDL_VIDEODRIVER=dummy"});
        if (!fuse_->WaitForErr("error initialising", std::chrono::milliseconds(1500))) break;
        fuse_->Wait(std::chrono::seconds(5));
    }
    bridge_ = std::thread([this] { Bridge(); });
}

TFuseSpectrum::~TFuseSpectrum() {
    // Fuse ignores SIGTERM.
    fuse_->Signal(SIGKILL);
    fuse_->Wait(std::chrono::seconds(5));
    stop_ = true;
    bridge_.join();
    close(toSpectrum_);
    close(fromSpectrum_);
}

int TFuseSpectrum::Wait(std::chrono::milliseconds timeout) {
    return fuse_->Wait(timeout);
}

void TFuseSpectrum::Bridge() {
    bool pairStarted = false;
    std::uint8_t buffer[4096];
    while (!stop_) {
        pollfd files[2] = {{line_.MasterSide(), POLLIN, 0}, {fromSpectrum_, POLLIN, 0}};
        if (poll(files, 2, 50) <= 0) continue;
        if ((files[0].revents & POLLIN) != 0) {
            const ssize_t n = read(line_.MasterSide(), buffer, sizeof buffer);
            std::vector<std::uint8_t> escaped;
            for (ssize_t i = 0; i < n; ++i) {
                escaped.push_back(buffer[i]);
                if (buffer[i] == 0) escaped.push_back(0x2A);
            }
            WriteAll(toSpectrum_, escaped);
        }
        if ((files[1].revents & POLLIN) != 0) {
            const ssize_t n = read(fromSpectrum_, buffer, sizeof buffer);
            std::vector<std::uint8_t> plain;
            for (ssize_t i = 0; i < n; ++i) {
                if (pairStarted) {
                    pairStarted = false;
                    if (buffer[i] == 0x2A) plain.push_back(0);
                } else if (buffer[i] == 0) {
                    pairStarted = true;
                } else {
                    plain.push_back(buffer[i]);
                }
            }
            WriteAll(line_.MasterSide(), plain);
        }
    }
}
