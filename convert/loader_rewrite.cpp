/*
 * RewriteLoader ignores its arguments and throws a TransferError on every call.
 */
#include "loader_rewrite.h"

#include "errors.h"

TLoaderRewrite RewriteLoader(const TBlockHeader&, const std::vector<std::uint8_t>&, bool) {
    throw TransferError("loader rewrite: not built yet");
}
