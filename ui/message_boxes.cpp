#include "message_boxes.h"

#include <QMessageBox>

namespace {

void ShowBox(QMessageBox::Icon icon, QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace

void TQtMessageBoxes::ShowError(QWidget* parent, const QString& caption, const QString& text) {
    ShowBox(QMessageBox::Critical, parent, caption, text);
}

void TQtMessageBoxes::ShowWarning(QWidget* parent, const QString& caption, const QString& text) {
    ShowBox(QMessageBox::Warning, parent, caption, text);
}
