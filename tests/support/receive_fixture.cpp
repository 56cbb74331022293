/*
 * Builds BASIC and screen streams for receive tests and drives ConvertTest's receive. Receive
 * starts a receive, delivers the stream to the fake link and raises one receive event for all its
 * bytes. ConversionMessages and FolderNames then read the log and the folder.
 */
#include "receive_fixture.h"

#include <algorithm>
#include <filesystem>

#include "byte_streams.h"

Bytes ScreenData() {
    return PatternBytes(6912, 31, 7);
}

Bytes ProgramLine(std::uint16_t number, const Bytes& content) {
    Bytes line{static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number & 0xFF),
               static_cast<std::uint8_t>(content.size() & 0xFF),
               static_cast<std::uint8_t>(content.size() >> 8)};
    line.insert(line.end(), content.begin(), content.end());
    return line;
}

Bytes ProgramStream(const std::vector<Bytes>& lines, std::uint16_t autostart) {
    Bytes program;
    for (const Bytes& line : lines) program.insert(program.end(), line.begin(), line.end());
    // The block is typed 0 and loads at 23813, with the program's length as parameter 1.
    return BlockStream(0, 23813, static_cast<std::uint16_t>(program.size()), autostart, program);
}

std::string ConvertTest::Receive(const std::string& name, const Bytes& stream) {
    const std::string path = dir.Path(name);
    StartReceive(context, settings, path);
    f.link.Deliver(stream);
    // One event covers the whole stream's length, matching the single delivery before it.
    PortRxChar(context, stream.size());
    return path;
}

std::vector<std::string> ConvertTest::ConversionMessages() const {
    const std::vector<std::string> messages = f.view.Messages();
    // The search runs backwards for the last rate line. rate.base() points just past it, so the
    // result starts after it. With no rate line, base() is begin and every message is returned.
    auto rate = std::find_if(messages.rbegin(), messages.rend(), [](const std::string& m) {
        return m.rfind("Transfer completed (", 0) == 0;
    });
    return {rate.base(), messages.end()};
}

std::vector<std::string> ConvertTest::FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Root())) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted, since directory iteration order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}
