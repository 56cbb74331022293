// Draws the window after a received screen into a PNG, on Qt's offscreen platform, for the
// README. Usage: dazov_window_screenshot FILE.png
#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

#include "application_setup.h"
#include "form_fixture.h"
#include "temp_dir.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    SetUpApplication(application);

    TTempDir dir;
    TFormFixture f({"ttyS0", "ttyUSB0"});
    f.dialogs.saveAnswers.push_back(dir.Path("screen.snp"));
    f.form->show();
    f.form->CmdGetFileClick();
    f.link.Deliver(BlockStream(3, 6912, 16384));
    f.form->PortRxChar(static_cast<qint64>(f.link.incoming.size()));
    QApplication::processEvents();
    if (!f.form->grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
