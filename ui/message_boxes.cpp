#include "message_boxes.h"

#include <QMessageBox>

namespace {

QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                                    const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton ready = QMessageBox::NoButton) {
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setWindowModality(Qt::ApplicationModal);
    if (ready != QMessageBox::NoButton) box.setDefaultButton(ready);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void TQtMessageBoxes::ShowError(QWidget* parent, const QString& caption, const QString& text) {
    ShowBox(QMessageBox::Critical, parent, caption, text);
}

void TQtMessageBoxes::ShowWarning(QWidget* parent, const QString& caption, const QString& text) {
    ShowBox(QMessageBox::Warning, parent, caption, text);
}

bool TQtMessageBoxes::AskYesNo(QWidget* parent, const QString& caption, const QString& text,
                               TDefaultAnswer answer) {
    const QMessageBox::StandardButton ready =
        answer == TDefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No;
    return ShowBox(QMessageBox::Question, parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                   ready) == QMessageBox::Yes;
}
