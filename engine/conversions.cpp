#include "conversions.h"

namespace {

void Run(const TConversions::Step& step, TTransferState& state, TActivityLog& log) {
    if (step) step(state, log);
}

}  // namespace

void RunConversions(TTransferState& state, TActivityLog& log, const TConversions& conversions) {
    // The listing and the screen file read the snapshot before the headerless or tape
    // conversion rewrites it.
    if (state.header.Type() == 0) Run(conversions.basicText, state, log);
    if (state.header.IsScreen()) Run(conversions.screen, state, log);
    if (state.isHls) Run(conversions.headerless, state, log);
    if (state.isTap || state.isTzx) Run(conversions.tape, state, log);
}
