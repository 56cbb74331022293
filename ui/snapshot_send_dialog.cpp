#include "snapshot_send_dialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "plain_label.h"
#include "screen_view.h"

TSnapshotSendDialog::TSnapshotSendDialog(QWidget* parent, const std::string& path,
                                         const std::vector<std::uint8_t>& screen,
                                         const std::vector<std::string>& summary,
                                         const std::string& loadCommand)
    : QDialog(parent) {
    setObjectName("SnapshotSend");
    setWindowTitle(QFileInfo(QString::fromLocal8Bit(path.c_str())).fileName() + " - Snapshot");
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);

    auto* view = new TScreenView(screen, this);
    view->setObjectName("SnapshotScreen");
    layout->addWidget(view, 1);

    QStringList lines;
    for (const std::string& line : summary) lines << QString::fromStdString(line);
    layout->addWidget(MakePlainLabel(this, "SnapshotSummary", lines.join('\n')));
    layout->addWidget(MakePlainLabel(
        this, "SnapshotHint",
        "On the Spectrum type " + QString::fromStdString(loadCommand) + ", then press Send."));

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("Send", QDialogButtonBox::AcceptRole)->setObjectName("SendSnapshot");
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("CancelSnapshot");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
