#include "application_setup.h"

#include <QApplication>

#include "application_title.h"
#include "design_fonts.h"

void SetUpApplication(QApplication& application) {
    application.setApplicationName(kApplicationTitle);
    AddDesignFonts();
    // One look on every desktop: the designed sizes leave no room for larger styles.
    QApplication::setStyle("Fusion");
}
