#include "port_selector.h"

#include <QStringList>

TPortSelector::TPortSelector(TPortLister listPorts, QWidget* parent)
    : QComboBox(parent), listPorts_(std::move(listPorts)) {
    connect(this, &QComboBox::currentIndexChanged, this, &TPortSelector::ShowChosenDetails);
    Refresh();
}

void TPortSelector::Refresh() {
    const QString chosen = currentText();
    clear();
    for (const TListedPort& port : listPorts_()) {
        QStringList details;
        for (const std::string& line : port.details) details << QString::fromStdString(line);
        addItem(QString::fromStdString(port.name));
        setItemData(count() - 1, details.join('\n'), Qt::ToolTipRole);
    }
    const int kept = findText(chosen);
    setCurrentIndex(kept >= 0 ? kept : (count() > 0 ? 0 : -1));
    ShowChosenDetails();
}

void TPortSelector::showPopup() {
    Refresh();
    QComboBox::showPopup();
}

// The closed list is as narrow as a "COM1" and may cut a name such as "ttyUSB0" short; its
// tooltip gives the whole name with the rest.
void TPortSelector::ShowChosenDetails() {
    setToolTip(currentData(Qt::ToolTipRole).toString());
}
