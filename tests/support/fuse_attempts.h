#pragma once

#include <memory>
#include <string>

#include "fuse_spectrum.h"
#include "temp_dir.h"

// One run of a test's scenario on Fuse: a fresh folder, and the Fuse the scenario starts in it.
class TFuseAttempt {
  public:
    static constexpr int kTries = 3;

    explicit TFuseAttempt(int number) : number_(number) {}

    const TTempDir& Dir() const { return dir_; }
    // Fuse in Dir(), as TFuseSpectrum's constructor has it; one per attempt.
    TFuseSpectrum& StartFuse(const std::string& tape, const std::string& cartridge,
                             const std::string& debuggerScript,
                             TFuseMachine machine = TFuseMachine::Spectrum48K);
    // After the scenario: whether to run it again, because Fuse died from a signal and a
    // try is left. Says so on standard output, with what this run saw.
    bool RunAgain();

  private:
    int number_;
    TTempDir dir_;
    std::unique_ptr<TFuseSpectrum> fuse_;
};

// Runs scenario(TFuseAttempt&), which starts Fuse through the attempt and returns what the
// test then checks, again from the start when Fuse died from a signal: Fuse 1.6.0 crashes
// now and then on a loaded machine, which says nothing of what the test checks. A scenario
// checks nothing itself, so that a run given up leaves no failure behind.
template <typename TScenario>
auto RunOnFuse(const TScenario& scenario) {
    for (int number = 1;; ++number) {
        TFuseAttempt attempt(number);
        auto result = scenario(attempt);
        if (!attempt.RunAgain()) return result;
    }
}
