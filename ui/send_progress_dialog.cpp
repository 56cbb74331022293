#include "send_progress_dialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "event_loop_send_control.h"

TSendProgressDialog::TSendProgressDialog(QWidget* parent, const std::string& path,
                                         TEventLoopSendControl& control)
    : QDialog(parent), control_(control) {
    setObjectName("SendProgress");
    setWindowTitle("Sending");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    const QString name = QFileInfo(QString::fromLocal8Bit(path.c_str())).fileName();
    auto* text = new QLabel(tr("Sending %1 to the Spectrum.\n"
                               "The activity log shows each block as it goes.")
                                .arg(name),
                            this);
    text->setObjectName("SendProgressText");
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelSend");
    connect(buttons, &QDialogButtonBox::rejected, this, &TSendProgressDialog::reject);
    layout->addWidget(buttons);
}

void TSendProgressDialog::reject() {
    control_.Cancel();
    QDialog::reject();
}
