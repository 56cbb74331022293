/*
 * Runs Fuse as a child process and joins its RS-232 FIFOs to a pseudo-terminal. The constructor
 * copies the ROMs, makes the FIFOs, starts the bridge thread and then Fuse, retrying a failed
 * start. The bridge thread escapes and unescapes bytes in PumpLine and reads Fuse's log in
 * ReadLog, noting progress under mutex_ for the test thread's waits. The first Wait after Fuse
 * ends records the exit code and ending text that Seen and CrashSignal then report.
 */
#include "fuse_spectrum.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "external_tools.h"
#include "spectrum_roms.h"

namespace {

namespace fs = std::filesystem;
using TSteadyClock = std::chrono::steady_clock;

// The debugger prints kFrameMark plus the frame count every kFrameStep frames; nothing else
// a test prints (a byte, a word, a register) comes near it.
constexpr unsigned long kFrameMark = 0x40000000;
constexpr int kFrameStep = 50;
constexpr std::size_t kBytesKept = 32;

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

// Fuse numbers breakpoints in the order they are made; the frame mark comes after the
// script's own.
std::string WithFrameMarks(const std::string& script) {
    // Counts the script's break and tbreak lines so that the appended breakpoint's number is
    // known: with two of them, the mark is breakpoint 3 and gets commands 3.
    int breakpoints = 0;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("break ", 0) == 0 || line.rfind("tbreak ", 0) == 0) ++breakpoints;
    }
    // With integer division the condition holds only on whole multiples of the step: 100 / 50 * 50
    // is 100, but 101 / 50 * 50 is also 100, not 101.
    const std::string every = std::to_string(kFrameStep);
    return script + "\nbreak time 0 if spectrum:frames / " + every + " * " + every +
           " == spectrum:frames\ncommands " + std::to_string(breakpoints + 1) + "\nprint " +
           std::to_string(kFrameMark) + " + spectrum:frames\ncontinue\nend";
}

// The frame count of a frame mark line, or -1 for any other line.
long FrameOfMark(const std::string& line) {
    // A mark prints as 0x and eight hex digits, so 0x40000032 gives 0x32, frame 50; shorter prints
    // such as 0x5a fail the length test.
    if (line.size() != 10 || line.rfind("0x", 0) != 0) return -1;
    char* end = nullptr;
    const unsigned long value = std::strtoul(line.c_str() + 2, &end, 16);
    // Checking end rejects a line with anything after the hex digits, and the lower bound keeps
    // values below the mark out.
    if (*end != '\0' || value < kFrameMark) return -1;
    return static_cast<long>(value - kFrameMark);
}

void KeepLast(std::vector<std::uint8_t>& kept, const std::uint8_t* bytes, std::size_t count) {
    kept.insert(kept.end(), bytes, bytes + count);
    // With 30 kept and 5 added, the first 3 are erased, leaving the last 32.
    if (kept.size() > kBytesKept) kept.erase(kept.begin(), kept.end() - kBytesKept);
}

// Writes what the descriptor takes now; the rest stays for later.
void WriteSome(int fd, std::vector<std::uint8_t>& pending) {
    if (pending.empty()) return;
    // The descriptors are non-blocking, so a full FIFO or terminal gives n <= 0 and everything
    // stays pending; a short write drops only what went out.
    const ssize_t n = write(fd, pending.data(), pending.size());
    if (n > 0) pending.erase(pending.begin(), pending.begin() + n);
}

void MakeNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char digits[4];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, " %02X", byte);
        text += digits;
    }
    return text.empty() ? " none" : text;
}

}  // namespace

std::string TFuseSpectrum::MissingParts(TFuseMachine machine) {
    // RomFolder adds what it cannot find to missing; fuse-sdl is joined with a separator only when
    // something is already listed.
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
    toSpectrum_ = open(rx.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    // Opening a FIFO both ways also means open does not wait for Fuse to open its end.
    fromSpectrum_ = open(tx.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    MakeNonBlocking(line_.MasterSide());
    fs::create_directories(folder + "/home");
    // Its output goes to a file, line by line as it comes, so that a frame mark is seen
    // when it is printed and nothing waits on a full pipe.
    const std::string command =
        "cd " + Quoted(folder) + " && exec stdbuf -oL fuse-sdl " + MachineOptions(machine) +
        " --interface1 --rom-interface-1 if1-2.rom --no-sound --speed 10000 --rs232-rx rx"
        " --rs232-tx tx --tape " +
        Quoted(tape) + (cartridge.empty() ? "" : " --microdrive-file " + Quoted(cartridge)) +
        " --debugger-command " + Quoted(WithFrameMarks(debuggerScript));
    lastProgress_ = TSteadyClock::now();
    // lastProgress_ was set just before, so Progressing counts its guard from here; the bridge
    // starts before Fuse so the FIFOs and the log are served from Fuse's first output.
    bridge_ = std::thread([this] { Bridge(); });
    try {
        StartFuse(command, folder + "/home");
    } catch (...) {
        // A throwing constructor runs no destructor, so Stop is called here to kill any Fuse and
        // join the bridge.
        Stop();
        throw;
    }
}

void TFuseSpectrum::StartFuse(const std::string& command, const std::string& home) {
    // Now and then it fails at start with "error initialising": it is started again.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // A Fuse left by a failed attempt is killed before the next, so two never share the FIFOs.
        if (fuse_) {
            fuse_->Signal(SIGKILL);
            fuse_->Wait(kHangGuard);
        }
        Start(command, home, attempt);
        // The bridge thread's ReadLog sets the frame count; this loop only waits for it to leave
        // -1, or for an end, a stall or the known start error.
        while (!fuse_->Ended() && Progressing(kHangGuard) && Progress().frames < 0 &&
               Output().find("error initialising") == std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (Progress().frames >= 0) return;
    }
    throw std::runtime_error("Fuse did not start\n" + Seen());
}

void TFuseSpectrum::Start(const std::string& command, const std::string& home, int attempt) {
    const std::string logPath = folder_ + "/fuse-" + std::to_string(attempt) + ".log";
    {
        // Reset under the lock because the bridge thread reads the log at the same time; closing
        // log_ makes ReadLog open the new path, and the fresh lastProgress_ gives this attempt a
        // full guard.
        const std::lock_guard<std::mutex> lock(mutex_);
        if (log_ >= 0) close(log_);
        log_ = -1;
        logPath_ = logPath;
        logLine_.clear();
        output_.clear();
        progress_.frames = -1;
        lastProgress_ = TSteadyClock::now();
    }
    // The shell sends standard output and error to the log; SDL_VIDEODRIVER=dummy lets SDL start
    // with no display.
    fuse_ = std::make_unique<TChildProcess>(
        "/bin/sh", std::vector<std::string>{"-c", command + " >" + Quoted(logPath) + " 2>&1"},
        std::vector<std::string>{"HOME=" + home, "SDL_VIDEODRIVER=dummy"});
}

TFuseSpectrum::~TFuseSpectrum() {
    Stop();
}

void TFuseSpectrum::Stop() {
    // Fuse ignores SIGTERM.
    if (fuse_) {
        fuse_->Signal(SIGKILL);
        fuse_->Wait(kHangGuard);
        fuse_.reset();
    }
    // The bridge is joined before the descriptors it polls are closed; closing them first could
    // leave it reading or writing numbers already closed or reused.
    if (bridge_.joinable()) {
        stop_ = true;
        bridge_.join();
    }
    if (toSpectrum_ >= 0) close(toSpectrum_);
    if (fromSpectrum_ >= 0) close(fromSpectrum_);
    if (log_ >= 0) close(log_);
    toSpectrum_ = fromSpectrum_ = log_ = -1;
}

int TFuseSpectrum::Wait(std::chrono::milliseconds guard) {
    const int code = fuse_->WaitWhile([&] { return Progressing(guard); });
    // The log is read once more after the end so Fuse's last lines reach output_ before Seen
    // reports them.
    ReadLog();
    const std::lock_guard<std::mutex> lock(mutex_);
    waited_ = true;
    exitCode_ = code;
    if (code == -1) {
        ending_ = "Fuse was killed: no frame and no byte on the line for " +
                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(guard).count()) +
                  " s";
    } else {
        ending_ = "Fuse ended with exit code " + std::to_string(code);
    }
    return code;
}

bool TFuseSpectrum::WaitForPrint(const std::string& line, std::chrono::milliseconds guard) {
    // Newlines on both sides match whole lines: for 0x5a, wanted is \n0x5a\n, so 0x5ab does not
    // match, and the newline put before Output lets its first line match.
    const std::string wanted = "\n" + line + "\n";
    for (;;) {
        // Whether it has ended is asked first, so that its last lines are read after.
        const bool ended = fuse_->Ended();
        ReadLog();
        if (("\n" + Output()).find(wanted) != std::string::npos) return true;
        if (ended || !Progressing(guard)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool TFuseSpectrum::Progressing(std::chrono::milliseconds guard) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return TSteadyClock::now() - lastProgress_ < guard;
}

TFuseProgress TFuseSpectrum::Progress() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return progress_;
}

std::string TFuseSpectrum::Output() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return output_;
}

std::string TFuseSpectrum::Seen() {
    // A Fuse that ended with no Wait yet is waited on here, so ending_ tells its exit code rather
    // than that it is still running.
    if (!waited_ && fuse_ && fuse_->Ended()) Wait(kHangGuard);
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto quiet =
        std::chrono::duration_cast<std::chrono::seconds>(TSteadyClock::now() - lastProgress_);
    std::ostringstream text;
    text << ending_ << "; its last frame mark: " << progress_.frames << "; " << progress_.toSpectrum
         << " bytes to the Spectrum (the last:" << Hex(lastToSpectrum_) << "), "
         << progress_.fromSpectrum << " from it (the last:" << Hex(lastFromSpectrum_) << "), "
         << toFuse_.size() << " not yet taken by Fuse; the last progress " << quiet.count()
         << " s ago. Fuse printed:\n"
         << output_ << logLine_;
    return text.str();
}

int TFuseSpectrum::CrashSignal() {
    // An ended Fuse is waited on first so exitCode_ is set; until then it stays 0 and gives no
    // signal. Codes 129 to 192 map to signals 1 to 64, so 139 gives 11.
    if (!waited_ && fuse_ && fuse_->Ended()) Wait(kHangGuard);
    // A signal n ends it with 128 + n; our own kill for no progress gives -1.
    return exitCode_ > 128 && exitCode_ < 128 + 65 ? exitCode_ - 128 : 0;
}

void TFuseSpectrum::Bridge() {
    // Kept across turns, since a 00 pair from Fuse can be split between two reads.
    bool pairStarted = false;
    while (!stop_) {
        pollfd files[3] = {
            {line_.MasterSide(), POLLIN, 0}, {fromSpectrum_, POLLIN, 0}, {toSpectrum_, 0, 0}};
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // POLLOUT is asked for only when bytes wait to go out, so poll does not wake at once
            // on a writable descriptor.
            if (!toPc_.empty()) files[0].events |= POLLOUT;
            if (!toFuse_.empty()) files[2].events |= POLLOUT;
        }
        // The log is a plain file, never waited on: it is read between polls.
        poll(files, 3, 20);
        PumpLine((files[0].revents & POLLIN) != 0, (files[1].revents & POLLIN) != 0, pairStarted);
        ReadLog();
    }
}

void TFuseSpectrum::PumpLine(bool pcReadable, bool fuseReadable, bool& pairStarted) {
    std::uint8_t buffer[4096];
    const std::lock_guard<std::mutex> lock(mutex_);
    if (pcReadable) {
        const ssize_t n = read(line_.MasterSide(), buffer, sizeof buffer);
        for (ssize_t i = 0; i < n; ++i) {
            toFuse_.push_back(buffer[i]);
            // A 0x00 from the PC goes to Fuse as 00 2A, since a lone 00 would start a line-signal
            // pair.
            if (buffer[i] == 0) toFuse_.push_back(0x2A);
        }
        if (n > 0) {
            KeepLast(lastToSpectrum_, buffer, static_cast<std::size_t>(n));
            progress_.toSpectrum += static_cast<std::size_t>(n);
            NoteProgress();
        }
    }
    if (fuseReadable) {
        const ssize_t n = read(fromSpectrum_, buffer, sizeof buffer);
        std::vector<std::uint8_t> plain;
        for (ssize_t i = 0; i < n; ++i) {
            // Unescaping: 00 2A gives 00, and 00 before any other byte is a line signal and is
            // dropped, so 41 00 2A 00 05 42 gives 41 00 42.
            if (pairStarted) {
                pairStarted = false;
                if (buffer[i] == 0x2A) plain.push_back(0);
            } else if (buffer[i] == 0) {
                pairStarted = true;
            } else {
                plain.push_back(buffer[i]);
            }
        }
        if (!plain.empty()) {
            toPc_.insert(toPc_.end(), plain.begin(), plain.end());
            KeepLast(lastFromSpectrum_, plain.data(), plain.size());
            progress_.fromSpectrum += plain.size();
            NoteProgress();
        }
    }
    WriteSome(toSpectrum_, toFuse_);
    WriteSome(line_.MasterSide(), toPc_);
}

void TFuseSpectrum::ReadLog() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Opened lazily because the shell creates the file only as it starts Fuse; until then ReadLog
    // does nothing.
    if (log_ < 0) log_ = open(logPath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (log_ < 0) return;
    char buffer[4096];
    // Reads to the end of what is written so far; a line without its newline stays in logLine_ for
    // the next call.
    for (ssize_t n; (n = read(log_, buffer, sizeof buffer)) > 0;) {
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                logLine_ += buffer[i];
                continue;
            }
            const long frame = FrameOfMark(logLine_);
            if (frame < 0) {
                output_ += logLine_ + "\n";
            } else if (frame != progress_.frames) {
                progress_.frames = frame;
                NoteProgress();
            }
            logLine_.clear();
        }
    }
}

void TFuseSpectrum::NoteProgress() {
    lastProgress_ = TSteadyClock::now();
}
