/*
 * Right-aligns text or a decimal number in a fixed field, cutting what is too long.
 */
#include "pad.h"

std::string PadLeft(const std::string& text, std::size_t width) {
    const std::string kept = text.substr(0, width);
    return std::string(width - kept.size(), ' ') + kept;
}

std::string PadNumber(long number, std::size_t width) {
    return PadLeft(std::to_string(number), width);
}
