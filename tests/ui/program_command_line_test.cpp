// The program itself, run as a user runs it from a terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "child_process.h"
#include "dazov_version.h"
#include "display_check.h"

namespace {

// Exit code and the two captured output streams of one run; the tests compare the streams whole.
struct TRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Starts the program at DAZOV_PROGRAM_PATH with args and the NAME=value entries of env, waits up
// to 30 seconds for it, and returns its exit code and what it wrote.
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

// Both environments must give the same answers, so --help and --version are expected to be
// answered before any display is looked for.
TEST(ProgramCommandLineTest, HelpAndVersionAnswerWithoutADisplay) {
    for (const auto& env : kEnvironments) {
        const TRun version = RunProgram({"--version"}, env);
        EXPECT_EQ(version.exitCode, 0) << env[0] << version.err;
        EXPECT_EQ(version.out, std::string("dazov ") + kDazovVersion + "\n");
        EXPECT_EQ(version.err, "");

        const TRun help = RunProgram({"--help"}, env);
        EXPECT_EQ(help.exitCode, 0) << env[0] << help.err;
        // rfind with position 0 only matches at the start, so this checks that the help begins
        // with the usage line; the next check only needs the --version line somewhere in it.
        EXPECT_EQ(help.out.rfind("Usage: dazov [--help | --version]\n", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("--version    print the version and exit"), std::string::npos);
        EXPECT_EQ(help.err, "");
    }
}

// Every refusal must exit with 2, write nothing to stdout, and end its stderr message with the
// pointer to --help.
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
        // Only the first environment, with no display to reach, is used: the refusal must still
        // come before any window is tried.
        const TRun run = RunProgram(c.args, kEnvironments[0]);
        EXPECT_EQ(run.exitCode, 2) << c.says;
        EXPECT_EQ(run.err, c.says + "Try 'dazov --help'.\n");
        EXPECT_EQ(run.out, "");
    }
}

// Appended after every no-display message in the test below.
constexpr char kAdvice[] =
    "Run dazov inside a desktop session, or over 'ssh -X' from one; in a terminal, dazov-cli "
    "does the same transfers.\n";

// Without a display the program says what is missing and what to do, instead of Qt's abort.
TEST(ProgramCommandLineTest, WithoutADisplayTheWindowSaysWhyAndWhatToDo) {
    struct Case {
        std::vector<std::string> env;
        std::string says;
    };
    // Both of the first two cases expect this text: an empty QT_QPA_PLATFORM and "wayland;xcb" are
    // treated alike when neither display variable is set.
    const std::string unset =
        "dazov: there is no display to open the window on (DISPLAY and WAYLAND_DISPLAY are "
        "unset).\n";
    const Case cases[] = {
        {{"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="}, unset + kAdvice},
        {{"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=", "WAYLAND_DISPLAY="}, unset + kAdvice},
        // A display that is named but not there: Qt finds out, the program explains.
        {{"QT_QPA_PLATFORM=xcb", "DISPLAY=:4711", "WAYLAND_DISPLAY="},
         "dazov: the window cannot open: the display cannot be reached (QT_QPA_PLATFORM=xcb, "
         "DISPLAY=:4711).\n" +
             std::string(kAdvice)},
    };
    for (const Case& c : cases) {
        const TRun run = RunProgram({}, c.env);
        EXPECT_EQ(run.exitCode, 1) << c.env[0] << "\n" << run.err;
        // The comparison starts at the first "dazov: ", so anything written to stderr before the
        // program's own message is ignored; the ASSERT ends the case when that prefix is absent.
        const std::size_t at = run.err.find("dazov: ");
        ASSERT_NE(at, std::string::npos) << run.err;
        EXPECT_EQ(run.err.substr(at), c.says);
        EXPECT_EQ(run.out, "");
    }
}

// Calls MissingDisplayText directly rather than running the program; an empty result means the
// program adds no message of its own and leaves the platform to Qt.
TEST(ProgramCommandLineTest, PlatformsThatNeedNoDisplayAreLeftToQt) {
    const std::vector<std::map<std::string, std::string>> environments = {
        {{"QT_QPA_PLATFORM", "offscreen"}},
        {{"QT_QPA_PLATFORM", "vnc:size=800x600"}},
        {{"QT_QPA_PLATFORM", "wayland;offscreen"}},
        {{"DISPLAY", ":0"}},
        {{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland"}},
    };
    for (const auto& environment : environments) {
        // Stands in for the process environment: a name that is not in the map reads as an empty
        // string.
        const auto lookup = [&environment](const std::string& name) {
            const auto found = environment.find(name);
            return found == environment.end() ? std::string() : found->second;
        };
        // The map is ordered by key, so begin() is the smallest name: for the last case
        // "QT_QPA_PLATFORM" sorts before "WAYLAND_DISPLAY" and the failure message shows
        // "wayland".
        EXPECT_EQ(MissingDisplayText(lookup), "") << environment.begin()->second;
    }
}

}  // namespace
