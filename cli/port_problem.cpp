/*
 * Splices the system's text for the error's number onto the end of the message's first line, ahead
 * of any advice that follows it.
 */
#include "port_problem.h"

#include <cstring>

std::string PortProblemText(const PortError& error) {
    std::string text = error.what();
    const std::size_t firstLineEnd = std::min(text.find('\n'), text.size());
    text.insert(firstLineEnd, std::string(": ") + std::strerror(error.Code()));
    return text;
}
