#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// How many blocks the fast receiver takes a stream of length bytes in, and the bytes of
// block n of it: block-size pieces, the last one shorter.
std::size_t FastBlockCount(std::size_t length);
std::span<const std::uint8_t> FastBlockData(std::span<const std::uint8_t> stream, std::size_t n);

// A block as the Spectrum's fast receiver takes it: the bytes, then two check bytes that
// bring both sums of a Fletcher sum modulo 256 over the whole frame to zero, the first sum
// started at the block's number (modulo 256) so that one block is never taken for another.
std::vector<std::uint8_t> FastBlockFrame(std::span<const std::uint8_t> data,
                                         std::size_t blockNumber);

// The byte the receiver sends after its answer (ACK, NAK or TIMED_OUT) to a block at a try,
// mixing in the block's number and the tries it has left, so that an answer is never taken
// for another block's or another try's.
std::uint8_t FastAnswerCheck(std::uint8_t answer, std::size_t blockNumber, unsigned triesLeft);
