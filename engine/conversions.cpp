#include "conversions.h"

#include <exception>

namespace {

void Run(const std::string& title, const TConversions::Step& step, const TTransferState& state,
         TActivityLog& log) {
    if (!step) return;
    log.LogMessage(title, true);
    step(state.fileName, state.saveFormat);
    log.LogMessage("Conversion completed", true);
}

// The listing and the screen file come in addition to the main output; one that fails is
// reported and the main output is still made, so a failed listing never leaves a raw
// snapshot under a tape image's name.
void RunSideFile(const std::string& title, const TConversions::Step& step,
                 const TTransferState& state, TActivityLog& log) {
    try {
        Run(title, step, state, log);
    } catch (const std::exception& error) {
        log.LogMessage(error.what(), true);
    }
}

}  // namespace

void RunConversions(const TTransferState& state, TActivityLog& log,
                    const TConversions& conversions) {
    // The listing and the screen file read the snapshot before the headerless or tape
    // conversion rewrites it.
    if (state.header.Type() == 0) {
        RunSideFile("Converting BASIC into text file", conversions.basicText, state, log);
    }
    if (state.header.IsScreen()) RunSideFile("Converting to SCR", conversions.screen, state, log);
    if (state.saveFormat == TSaveFormat::Headerless) {
        Run("Converting to Headerless", conversions.headerless, state, log);
    }
    if (IsTapeSaveFormat(state.saveFormat))
        Run(conversions.tapeTitle, conversions.tape, state, log);
}
