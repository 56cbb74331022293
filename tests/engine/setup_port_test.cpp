/*
 * Checks that SetupPort logs "Initializing" and the port's name, then the link's adapter warning
 * only when it has one, and opens the link at the asked baud rate either way.
 */
#include "setup_port.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace {

TEST(SetupPortTest, AnAdapterWarningFollowsInitializingAndNothingElseChanges) {
    const std::string warning = "Warning: this pl2303 adapter cannot tell when a byte has left it";
    // An empty warning, then a real one, each on a fresh fixture, so the empty case proves no
    // blank line is logged.
    for (const std::string& given : {std::string(), warning}) {
        TEngineFixture f;
        f.link.adapterWarning = given;
        SetupPort(f.link, {"ttyUSB0", 19200, 4096}, f.log);
        std::vector<std::string> expected{"Initializing ttyUSB0"};
        if (!given.empty()) expected.push_back(given);
        EXPECT_EQ(f.view.Messages(), expected);
        EXPECT_TRUE(f.link.open);
        EXPECT_EQ(f.link.settings.baudRate, 19200);
    }
}

}  // namespace
