// The bootstrap that starts a Spectrum-side program: its BASIC line as the Spectrum lists
// it, and the code behind it.
#include "code_bootstrap.h"

#include <gtest/gtest.h>

#include "basic_text.h"
#include "errors.h"
#include "source_file.h"
#include "temp_dir.h"

namespace {

TEST(CodeBootstrap, RunsItselfLoadsTheCodeAndCallsIt) {
    const std::vector<std::uint8_t> code = {0xF3, 0xC9};
    const std::vector<TOutgoingBlock> blocks = BootstrapBlocks(24576, code);
    ASSERT_EQ(blocks.size(), 2u);
    const TBlockHeader& program = blocks[0].header;
    EXPECT_EQ(program.Type(), 0);
    EXPECT_EQ(program.Length(), blocks[0].data.size());
    EXPECT_EQ(program.Param1(), blocks[0].data.size());
    EXPECT_EQ(program.Param2(), 10);  // runs from line 10

    TTempDir dir;
    // The header bytes followed by the program data make a file that TSourceFile can read and
    // ListProgram can list.
    std::vector<std::uint8_t> file(program.bytes.begin(), program.bytes.end());
    file.insert(file.end(), blocks[0].data.begin(), blocks[0].data.end());
    WriteBytes(dir.Path("boot.snp"), file);
    TSourceFile source(dir.Path("boot.snp"));
    std::vector<std::string> lines;
    ListProgram(source, [&](const std::string& line) { lines.push_back(line); });
    ASSERT_EQ(lines.size(), 1u);
    // Parts are searched for separately, so the listing's spacing between keywords does not
    // matter; CLEAR is set to one below the code address.
    for (const char* part :
         {"10 ", "CLEAR ", "24575", ": LOAD *\"b\"", "CODE", "RANDOMIZE", "USR ", "24576"}) {
        EXPECT_NE(lines[0].find(part), std::string::npos) << part << " in " << lines[0];
    }

    const TBlockHeader& loader = blocks[1].header;
    EXPECT_EQ(loader.Type(), 3);
    EXPECT_EQ(loader.Start(), 24576);
    EXPECT_EQ(loader.Length(), code.size());
    EXPECT_EQ(blocks[1].data, code);

    EXPECT_THROW(BootstrapBlocks(23900, code), TransferError);  // inside BASIC
    // Two code bytes starting at 65535 would run past the top of memory.
    EXPECT_THROW(BootstrapBlocks(65535, code), TransferError);  // past the top
}

}  // namespace
