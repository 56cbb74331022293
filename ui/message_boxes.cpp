/*
 * Builds each box on the stack as an application-modal QMessageBox with the requested icon and
 * buttons. It runs the box to completion with exec and turns the clicked button into the caller's
 * answer. Errors and warnings offer only OK, questions offer Yes and No, and the replace question
 * has its own labelled buttons.
 */
#include "message_boxes.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// ready names the button that Enter presses; NoButton leaves that choice to QMessageBox.
QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                                    const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton ready = QMessageBox::NoButton) {
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setWindowModality(Qt::ApplicationModal);
    if (ready != QMessageBox::NoButton) box.setDefaultButton(ready);
    // exec returns the standard button that was clicked, so the result converts straight back.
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
    // With TDefaultAnswer::No, pressing Enter answers No and the call returns false.
    const QMessageBox::StandardButton ready =
        answer == TDefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No;
    return ShowBox(QMessageBox::Question, parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                   ready) == QMessageBox::Yes;
}

TReplaceAnswer TQtMessageBoxes::AskReplace(QWidget* parent, const QString& caption,
                                           const QString& text, bool canAdd) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* replace = box.addButton("Replace", QMessageBox::DestructiveRole);
    // Without canAdd no such button exists, so add stays null and AddToIt can never be returned.
    QPushButton* add = canAdd ? box.addButton("Add to it", QMessageBox::AcceptRole) : nullptr;
    box.setDefaultButton(box.addButton(QMessageBox::Cancel));
    box.exec();
    if (box.clickedButton() == replace) return TReplaceAnswer::Replace;
    if (add != nullptr && box.clickedButton() == add) return TReplaceAnswer::AddToIt;
    // Anything else, whether Cancel or closing the box, answers Cancel.
    return TReplaceAnswer::Cancel;
}
