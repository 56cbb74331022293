#include "application_setup.h"

#include <QApplication>

#include "application_title.h"
#include "dazov_version.h"
#include "design_fonts.h"

void SetUpApplication(QApplication& application) {
    application.setApplicationName(kApplicationTitle);
    application.setApplicationVersion(kDazovVersion);
    // The installed desktop entry's name: its icon then stands for the window.
    QGuiApplication::setDesktopFileName(kDazovAppId);
    AddDesignFonts();
    // One look on every desktop: the designed sizes leave no room for larger styles.
    QApplication::setStyle("Fusion");
}
