/*
 * Checks for exactly one argument, forces Qt's offscreen platform before the application is built,
 * applies the program's set-up, then saves the pixmap from draw at the argument resolved against
 * the current folder.
 */
#include "screenshot_tool.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "application_setup.h"

int RunScreenshotTool(int argc, char** argv, const std::function<QPixmap()>& draw) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
        return 2;
    }
    const QString output = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1]));
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    SetUpApplication(application);
    if (!draw().save(output)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
