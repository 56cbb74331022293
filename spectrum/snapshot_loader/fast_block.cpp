/*
 * Splits a stream into blocks of the receiver's block size and frames each with two check bytes.
 * FastAnswerCheck builds the byte that confirms an answer.
 */
#include "fast_block.h"

#include <algorithm>

#include "spectrum/fast_receiver.h"

namespace {

constexpr std::size_t kBlockSize = spectrum::fast_receiver::kBlock_size;

}  // namespace

std::size_t FastBlockCount(std::size_t length) {
    // This rounds up: one byte past a multiple of the block size takes one block more, and a
    // length of 0 takes no blocks.
    return (length + kBlockSize - 1) / kBlockSize;
}

std::span<const std::uint8_t> FastBlockData(std::span<const std::uint8_t> stream, std::size_t n) {
    const std::size_t at = n * kBlockSize;
    return stream.subspan(at, std::min(kBlockSize, stream.size() - at));
}

std::vector<std::uint8_t> FastBlockFrame(std::span<const std::uint8_t> data,
                                         std::size_t blockNumber) {
    std::vector<std::uint8_t> frame(data.begin(), data.end());
    auto sum = static_cast<std::uint8_t>(blockNumber);
    std::uint8_t sumOfSums = 0;
    for (std::uint8_t byte : data) {
        sum = static_cast<std::uint8_t>(sum + byte);
        sumOfSums = static_cast<std::uint8_t>(sumOfSums + sum);
    }
    // x then y with sum + x + y = 0 and sumOfSums + (sum + x) + (sum + x + y) = 0.
    frame.push_back(static_cast<std::uint8_t>(-(sum + sumOfSums)));
    frame.push_back(sumOfSums);
    return frame;
}

std::uint8_t FastAnswerCheck(std::uint8_t answer, std::size_t blockNumber, unsigned triesLeft) {
    // The tries go in the low two bits under the shifted block number. For example, block 1 with 2
    // tries left gives 6, and an answer of 0 then gives ~6 = 0xF9.
    return static_cast<std::uint8_t>(~(answer ^ ((blockNumber << 2) | (triesLeft & 3))));
}
