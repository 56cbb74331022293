#include "conversions.h"

#include <exception>

namespace {

void Run(const TConversions::Step& step, TTransferState& state, TActivityLog& log) {
    if (step) step(state, log);
}

// The listing and the screen file come in addition to the main output; one that fails is
// reported and the main output is still made, so a failed listing never leaves a raw
// snapshot under a tape image's name.
void RunSideFile(const TConversions::Step& step, TTransferState& state, TActivityLog& log) {
    try {
        Run(step, state, log);
    } catch (const std::exception& error) {
        log.LogMessage(error.what(), true);
    }
}

}  // namespace

void RunConversions(TTransferState& state, TActivityLog& log, const TConversions& conversions) {
    // The listing and the screen file read the snapshot before the headerless or tape
    // conversion rewrites it.
    if (state.header.Type() == 0) RunSideFile(conversions.basicText, state, log);
    if (state.header.IsScreen()) RunSideFile(conversions.screen, state, log);
    if (state.isHls) Run(conversions.headerless, state, log);
    if (state.isTap || state.isTzx) Run(conversions.tape, state, log);
}
