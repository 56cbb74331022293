/*
 * Gives each run of a scenario one Fuse, and after the run says whether to repeat it: only when a
 * signal ended Fuse and a try is left.
 */
#include "fuse_attempts.h"

#include <iostream>
#include <stdexcept>

TFuseSpectrum& TFuseAttempt::StartFuse(const std::string& tape, const std::string& cartridge,
                                       const std::string& debuggerScript, TFuseMachine machine) {
    if (fuse_) throw std::logic_error("one Fuse to an attempt");
    fuse_ = std::make_unique<TFuseSpectrum>(dir_.Root().string(), tape, cartridge, debuggerScript,
                                            machine);
    return *fuse_;
}

bool TFuseAttempt::RunAgain() {
    // With number_ 3 and kTries 3 no try is left, so even a crash ends the loop.
    if (!fuse_ || number_ >= kTries) return false;
    const int signal = fuse_->CrashSignal();
    if (signal == 0) return false;
    std::cout << "Fuse died from signal " << signal << " at frame " << fuse_->Progress().frames
              << "; starting the run again (try " << number_ + 1 << " of " << kTries
              << "). That run saw: " << fuse_->Seen() << std::endl;
    return true;
}
