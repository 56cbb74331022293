/*
 * Builds the dialog shown before a BASIC text is sent: a name field filled from
 * ProgramNameFor(path), a start-line spin box that begins at none, the size text, and Send and
 * Cancel wired to accept and reject. Name and Autostart read the fields back once the dialog has
 * ended.
 */
#include "basic_send_dialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "basic_program_block.h"
#include "plain_label.h"

namespace {

// The spin box's lowest value stands for no line.
constexpr int kNoLine = -1;

}  // namespace

TBasicSendDialog::TBasicSendDialog(QWidget* parent, const std::string& path,
                                   const std::string& size)
    : QDialog(parent) {
    setObjectName("BasicSend");
    setWindowTitle(QFileInfo(QString::fromLocal8Bit(path.c_str())).fileName() + " - BASIC");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(QString::fromStdString(ProgramNameFor(path)), this);
    name_->setObjectName("ProgramName");
    // A Spectrum file name holds at most ten characters.
    name_->setMaxLength(10);
    form->addRow("Program name:", name_);
    autostart_ = new QSpinBox(this);
    autostart_->setObjectName("StartLine");
    autostart_->setRange(kNoLine, 9999);
    autostart_->setSpecialValueText("none");
    autostart_->setValue(kNoLine);
    form->addRow("Start at line:", autostart_);
    layout->addLayout(form);
    layout->addWidget(MakePlainLabel(this, "ProgramSize", QString::fromStdString(size)));
    auto* buttons = new QDialogButtonBox(this);
    // AcceptRole makes the button emit accepted, which closes the dialog through accept.
    buttons->addButton("Send", QDialogButtonBox::AcceptRole)->setObjectName("SendProgram");
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("CancelProgram");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::string TBasicSendDialog::Name() const {
    return name_->text().toStdString();
}

std::optional<std::uint16_t> TBasicSendDialog::Autostart() const {
    if (autostart_->value() == kNoLine) return std::nullopt;
    // Values from 0 to 9999 fit in 16 bits, so the cast loses nothing.
    return static_cast<std::uint16_t>(autostart_->value());
}
