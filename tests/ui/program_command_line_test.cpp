// The program itself, run as a user runs it from a terminal.
#include <gtest/gtest.h>

#include <chrono>

#include "child_process.h"
#include "dazov_version.h"

namespace {

struct TRun {
    int exitCode;
    std::string out;
    std::string err;
};

TRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    TChildProcess program(DAZOV_PROGRAM_PATH, args, env);
    const int code = program.Wait(std::chrono::seconds(30));
    return {code, program.Out(), program.Err()};
}

// No display at all (the platform that needs one is chosen and finds none), and the
// offscreen platform: either way the answer comes without a window.
const std::vector<std::vector<std::string>> kEnvironments = {
    {"QT_QPA_PLATFORM=xcb", "DISPLAY=", "WAYLAND_DISPLAY="},
    {"QT_QPA_PLATFORM=offscreen"},
};

TEST(ProgramCommandLineTest, HelpAndVersionAnswerWithoutADisplay) {
    for (const auto& env : kEnvironments) {
        const TRun version = RunProgram({"--version"}, env);
        EXPECT_EQ(version.exitCode, 0) << env[0] << version.err;
        EXPECT_EQ(version.out, std::string("dazov ") + kDazovVersion + "\n");
        EXPECT_EQ(version.err, "");

        const TRun help = RunProgram({"--help"}, env);
        EXPECT_EQ(help.exitCode, 0) << env[0] << help.err;
        EXPECT_EQ(help.out.rfind("Usage: dazov [--help | --version]\n", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("--version    print the version and exit"), std::string::npos);
        EXPECT_EQ(help.err, "");
    }
}

TEST(ProgramCommandLineTest, AnythingElseIsRefusedWithTheCure) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"game.tap"}, "dazov: 'game.tap' is not an option of the window\n"},
        {{"--help", "-v"}, "dazov: '-v' is not an option of the window\n"},
        {{"--help", "--version"}, "dazov: give --help or --version alone\n"},
    };
    for (const Case& c : cases) {
        const TRun run = RunProgram(c.args, kEnvironments[0]);
        EXPECT_EQ(run.exitCode, 2) << c.says;
        EXPECT_EQ(run.err, c.says + "Try 'dazov --help'.\n");
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
