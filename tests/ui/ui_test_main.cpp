// The window's tests run a real QApplication on Qt's offscreen platform. The user's
// configuration folder is replaced by an empty temporary one, so the tests can see that
// nothing is written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "application_setup.h"
#include "temp_dir.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TTempDir configHome;
    TTempDir runtimeDir;
    setenv("XDG_CONFIG_HOME", configHome.Root().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtimeDir.Root().c_str(), 1);
    QApplication application(argc, argv);
    // The designed fonts and look, so that what is measured is what the user sees.
    SetUpApplication(application);
    return RUN_ALL_TESTS();
}
