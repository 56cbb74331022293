#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "byte_streams.h"
#include "fakes.h"
#include "receive.h"
#include "standard_conversions.h"
#include "temp_dir.h"

// A screen block with a recognisable pattern, 6912 bytes at 16384.
Bytes ScreenData();

// One BASIC program line as stored: number high byte first, length low byte first, content.
Bytes ProgramLine(std::uint16_t number, const Bytes& content);

// A BASIC program block of the given lines, their whole length as parameter 1.
Bytes ProgramStream(const std::vector<Bytes>& lines, std::uint16_t autostart = 0x8000);

// Receives streams through the real receive, with the standard conversions, into a
// fresh folder.
class ConvertTest : public ::testing::Test {
  protected:
    // Starts a receive into name inside the folder, hands the whole stream over in one
    // event and returns the saved path.
    std::string Receive(const std::string& name, const Bytes& stream);
    // The log messages written after the rate line of the last receive.
    std::vector<std::string> ConversionMessages() const;
    // The names in the folder, sorted.
    std::vector<std::string> FolderNames() const;

    TEngineFixture f;
    TTransferState state;
    TTransferContext context{state, f.log, f.link, StandardConversions()};
    TLineSettings settings{"ttyUSB0", 19200, 4096};
    TTempDir dir;
};
