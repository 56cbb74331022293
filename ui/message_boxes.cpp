#include "message_boxes.h"

#include <QMessageBox>

namespace {

QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                                    const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok) {
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setWindowModality(Qt::ApplicationModal);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void TQtMessageBoxes::ShowError(QWidget* parent, const QString& caption, const QString& text) {
    ShowBox(QMessageBox::Critical, parent, caption, text);
}

void TQtMessageBoxes::ShowWarning(QWidget* parent, const QString& caption, const QString& text) {
    ShowBox(QMessageBox::Warning, parent, caption, text);
}

bool TQtMessageBoxes::AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
    return ShowBox(QMessageBox::Question, parent, caption, text,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
