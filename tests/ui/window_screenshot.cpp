// Draws the window, as it looks after receiving a screen, into a PNG on Qt's offscreen
// platform, for the README. Usage: dazov_window_screenshot FILE.png
#include <QApplication>
#include <QComboBox>
#include <QDir>

#include "form_fixture.h"
#include "screenshot_tool.h"
#include "temp_dir.h"

int main(int argc, char** argv) {
    return RunScreenshotTool(argc, argv, [] {
        // The received file goes to a temporary folder, named as a user would name it.
        TTempDir dir;
        QDir::setCurrent(QString::fromStdString(dir.Root().string()));
        TFormFixture f({"ttyS0", "ttyUSB0"});
        f.Find<QComboBox>("CmbComPort")->setCurrentIndex(1);
        f.Find<QComboBox>("CmbSpeed")->setCurrentText("19200");
        f.dialogs.saveAnswers.push_back("screen.tap");
        f.form->show();
        f.form->CmdGetFileClick();
        f.Settle();
        const Bytes stream = CodeStream(16384, 6912);
        f.clock.Set(0, 10, 20, 26, 250);
        f.Receive({stream.begin(), stream.begin() + 100}, 100);
        f.clock.Set(0, 10, 20, 30, 0);
        f.Receive({stream.begin() + 100, stream.end()}, stream.size());
        QApplication::processEvents();
        return f.form->grab();
    });
}
