/*
 * A non-modal dialog with one line of text and a Cancel button. Any rejection, whether by the
 * button, Escape or closing the window, cancels the shared token before the dialog closes.
 */
#include "send_progress_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "cancel_token.h"

TSendProgressDialog::TSendProgressDialog(QWidget* parent, const QString& title, const QString& text,
                                         TCancelToken& control)
    : QDialog(parent), control_(control) {
    setObjectName("SendProgress");
    setWindowTitle(title);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setObjectName("SendProgressText");
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelSend");
    connect(buttons, &QDialogButtonBox::rejected, this, &TSendProgressDialog::reject);
    layout->addWidget(buttons);
}

void TSendProgressDialog::reject() {
    // The token is cancelled before the base class hides the dialog.
    control_.Cancel();
    QDialog::reject();
}
