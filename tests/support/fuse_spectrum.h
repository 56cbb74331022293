#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "pty_peer.h"

enum class TFuseMachine { Spectrum48K, Spectrum128K };

// What Fuse had done by a moment: the emulated frames and the bytes each way on its line.
struct TFuseProgress {
    long frames = -1;  // -1 before its first frame
    std::size_t toSpectrum = 0;
    std::size_t fromSpectrum = 0;
    bool operator==(const TFuseProgress&) const = default;
};

// A 48K or 128K Spectrum with an Interface 1 in the Fuse emulator, running the real ROMs, its
// RS-232 line reached through a pseudo-terminal as a real port is: a bridge thread escapes
// and unescapes Fuse's FIFO bytes (0x00 goes as 00 2A; other 00 pairs are line signals).
// The bridge takes at once whatever the PC writes and holds it until Fuse reads it, as
// Fuse's FIFO would, so the PC's own limits never depend on how fast Fuse runs.
//
// Waits are on progress: Fuse's debugger marks every 50th frame, and a wait gives up only
// when neither a frame nor a byte on the line has come for a generous guard (a hang), or
// when the script's own frame limit ends Fuse. Seen() tells what had happened by then.
class TFuseSpectrum {
  public:
    // Long enough for a machine whose cores are shared with heavy jobs; only a hang lasts it.
    static constexpr std::chrono::seconds kHangGuard{120};

    // Empty when the ROMs (in ../shared/roms beside the source tree, or the folder named
    // by DAZOV_ROMS) and fuse-sdl are there; otherwise what is missing.
    static std::string MissingParts(TFuseMachine machine = TFuseMachine::Spectrum48K);

    // Starts Fuse in folder (a scratch folder of the test's), auto-loading tape, with
    // cartridge (if any) in microdrive 1 and the debugger script given. The script's
    // breakpoints keep their numbers; each must end in exit or continue.
    TFuseSpectrum(const std::string& folder, const std::string& tape, const std::string& cartridge,
                  const std::string& debuggerScript,
                  TFuseMachine machine = TFuseMachine::Spectrum48K);
    ~TFuseSpectrum();
    TFuseSpectrum(const TFuseSpectrum&) = delete;
    TFuseSpectrum& operator=(const TFuseSpectrum&) = delete;

    const std::string& PortPath() const { return line_.PortPath(); }
    // Fuse's exit code (from the debugger's exit); -1 when it made no progress for the
    // guard first and was killed.
    int Wait(std::chrono::milliseconds guard = kHangGuard);
    // Waits, while Fuse makes progress, until the debugger has printed the line (print 0x5A
    // prints "0x5a"); false, when Fuse ended or stalled first.
    bool WaitForPrint(const std::string& line, std::chrono::milliseconds guard = kHangGuard);
    // Whether Fuse has made progress within the guard (a frame, a byte either way): for
    // waiting on a program that talks to it, which may still be busy when Fuse has ended.
    bool Progressing(std::chrono::milliseconds guard = kHangGuard);
    TFuseProgress Progress() const;
    // What Fuse printed (standard output and error), its frame marks left out.
    std::string Output() const;
    // For a failure message: how Fuse ended, its progress, the last bytes each way and its
    // output.
    std::string Seen();
    // The signal that ended Fuse by itself (it crashes now and then on a loaded machine);
    // 0 while it runs, after an exit of its own and when it was killed for making no
    // progress.
    int CrashSignal();

  private:
    void StartFuse(const std::string& command, const std::string& home);
    void Start(const std::string& command, const std::string& home, int attempt);
    void Stop();
    void Bridge();
    void PumpLine(bool pcReadable, bool fuseReadable, bool& pairStarted);
    void ReadLog();
    void NoteProgress();

    TPtyPeer line_;
    std::string folder_;
    int toSpectrum_ = -1;
    int fromSpectrum_ = -1;
    std::unique_ptr<TChildProcess> fuse_;
    std::atomic<bool> stop_{false};
    std::thread bridge_;

    // Written by the bridge thread, read by the test's.
    mutable std::mutex mutex_;
    std::string logPath_;
    int log_ = -1;
    std::string logLine_;
    std::string output_;
    TFuseProgress progress_;
    std::chrono::steady_clock::time_point lastProgress_;
    std::vector<std::uint8_t> toFuse_;  // taken from the PC, not yet in Fuse's FIFO
    std::vector<std::uint8_t> toPc_;    // from Fuse, not yet taken by the pseudo-terminal
    std::vector<std::uint8_t> lastToSpectrum_;
    std::vector<std::uint8_t> lastFromSpectrum_;
    std::string ending_ = "Fuse is still running";
    bool waited_ = false;
    int exitCode_ = 0;
};
