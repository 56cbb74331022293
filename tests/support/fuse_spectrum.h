#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "pty_peer.h"

enum class TFuseMachine { Spectrum48K, Spectrum128K };

// A 48K or 128K Spectrum with an Interface 1 in the Fuse emulator, running the real ROMs, its
// RS-232 line reached through a pseudo-terminal as a real port is: a bridge thread escapes
// and unescapes Fuse's FIFO bytes (0x00 goes as 00 2A; other 00 pairs are line signals).
class TFuseSpectrum {
  public:
    // Empty when the ROMs (in ../shared/roms beside the source tree, or the folder named
    // by DAZOV_ROMS) and fuse-sdl are there; otherwise what is missing.
    static std::string MissingParts(TFuseMachine machine = TFuseMachine::Spectrum48K);

    // Starts Fuse in folder (a scratch folder of the test's), auto-loading tape, with
    // cartridge (if any) in microdrive 1 and the debugger script given.
    TFuseSpectrum(const std::string& folder, const std::string& tape, const std::string& cartridge,
                  const std::string& debuggerScript,
                  TFuseMachine machine = TFuseMachine::Spectrum48K);
    ~TFuseSpectrum();
    TFuseSpectrum(const TFuseSpectrum&) = delete;
    TFuseSpectrum& operator=(const TFuseSpectrum&) = delete;

    const std::string& PortPath() const { return line_.PortPath(); }
    // Fuse's exit code (from the debugger's exit), -1 if it had not ended by then.
    int Wait(std::chrono::milliseconds timeout);
    const std::string& Output() const { return fuse_->Out(); }

  private:
    void Bridge();

    TPtyPeer line_;
    std::string folder_;
    int toSpectrum_ = -1;
    int fromSpectrum_ = -1;
    std::unique_ptr<TChildProcess> fuse_;
    std::atomic<bool> stop_{false};
    std::thread bridge_;
};
