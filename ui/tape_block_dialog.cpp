/*
 * Shows a tape image's blocks as a tree with one row per TTapeRow, letting the user tick the
 * sendable ones and type start addresses for headerless bytes. AddRow builds each tree item and
 * records a field pointer or null, so rows_, startFields_ and the tree's items share one index.
 * Each tick or typed address calls Update, which asks Problem for the first obstacle and either
 * shows it with Send disabled or shows the LOAD command built from the first ticked row. Choice
 * reads the ticks and parsed addresses once the dialog is accepted.
 */
#include "tape_block_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "address_text.h"
#include "plain_label.h"
#include "screen_image.h"

namespace {

constexpr char kRewriteText[] = "Make the BASIC loader load from the serial line";

// A header's start address takes precedence over an autostart line, and a row with neither gets an
// empty cell.
QString StartText(const TTapeRow& row) {
    if (row.startAddress) return QString::number(*row.startAddress);
    if (row.autostartLine) return "LINE " + QString::number(*row.autostartLine);
    return {};
}

// What LOAD *"b" needs after it for the block: CODE for bytes, DATA with the array's name.
QString LoadParameters(const TTapeRow& row) {
    // Bytes that came without a header always load as CODE, whatever their header holds.
    if (row.needsStartAddress) return " CODE";
    const TBlockHeader& header = row.header;
    // Type 0 needs nothing after the name, types 1 and 2 are arrays, and any other type is CODE
    // unless the header is a screen.
    switch (header.Type()) {
        case 0:
            return "";
        case 1:
        case 2: {
            // The name byte holds the letter in its low five bits.
            const QChar letter(0x60 | (header.bytes[5] & 0x1F));
            // Type 2 adds "$": for example, low bits of 3 give 0x63, 'c', and so " DATA c$()".
            return QString(" DATA ") + letter + (header.Type() == 2 ? "$()" : "()");
        }
        default:
            return header.IsScreen() ? " SCREEN$" : " CODE";
    }
}

// A cell too narrow for its text shows the whole text when pointed at.
class TWholeTextTips : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only tooltip events are handled here. Returning true even when the tip is hidden marks the
    // event as handled, so the view shows no other tip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip) {
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        // A size hint wider than the cell means the text is shown cut short.
        if (!text.isEmpty() && sizeHint(option, index).width() > option.rect.width()) {
            QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
};

}  // namespace

TTapeBlockDialog::TTapeBlockDialog(QWidget* parent, const std::string& path,
                                   const std::vector<std::string>& notes,
                                   std::vector<TTapeRow> rows)
    : QDialog(parent), rows_(std::move(rows)) {
    setObjectName("TapeBlocks");
    setWindowTitle(QFileInfo(QString::fromLocal8Bit(path.c_str())).fileName() + " - Tape Blocks");
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);

    QStringList noteLines;
    for (const std::string& note : notes) noteLines << QString::fromStdString(note);
    QLabel* noteLabel = MakePlainLabel(this, "TapeNotes", noteLines.join('\n'));
    noteLabel->setVisible(!notes.empty());
    layout->addWidget(noteLabel);

    list_ = new QTreeWidget(this);
    list_->setObjectName("TapeBlockList");
    list_->setRootIsDecorated(false);
    // The delegate is parented to the list, so it is deleted with it.
    list_->setItemDelegate(new TWholeTextTips(list_));
    list_->setHeaderLabels({"No.", "Kind", "Name", "Length", "Start / Line", "Note"});
    // The nth tree item must match rows_[n], because Ticked and Choice look items up by that
    // index.
    for (const TTapeRow& row : rows_) AddRow(row);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(true);
    layout->addWidget(list_);
    // This is connected after the rows are added and before the check box, hint and Send exist.
    // Connecting it earlier would run Update on a half-built dialog with null members.
    connect(list_, &QTreeWidget::itemChanged, this, [this] { Update(); });

    rewrite_ = new QCheckBox(kRewriteText, this);
    rewrite_->setObjectName("RewriteLoader");
    rewrite_->setChecked(true);
    layout->addWidget(rewrite_);

    hint_ = MakePlainLabel(this, "TapeHint", {});
    layout->addWidget(hint_);

    auto* buttons = new QDialogButtonBox(this);
    send_ = buttons->addButton("Send", QDialogButtonBox::AcceptRole);
    send_->setObjectName("SendTape");
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("CancelTape");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    resize(680, 400);
    // Sets Send and the hint from the default ticks before the dialog is first shown.
    Update();
}

void TTapeBlockDialog::AddRow(const TTapeRow& row) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(NumberColumn, QString::number(row.number));
    item->setText(KindColumn, QString::fromStdString(row.kind));
    // A screen shows itself, so the user sees which picture the Spectrum will load.
    if (row.header.IsScreen() && row.data.size() == kScreenLength) {
        const QImage thumbnail = ScreenThumbnail(row.data);
        list_->setIconSize(thumbnail.size());
        item->setIcon(KindColumn, QIcon(QPixmap::fromImage(thumbnail)));
    }
    item->setText(NameColumn, QString::fromStdString(row.name));
    item->setText(LengthColumn, QString::number(row.length));
    item->setText(StartColumn, StartText(row));
    item->setText(NoteColumn, QString::fromStdString(row.reason));
    item->setTextAlignment(LengthColumn, Qt::AlignRight | Qt::AlignVCenter);
    // Unsendable rows get no flags and no check box, so they are disabled and Ticked reads them as
    // unchecked.
    if (row.sendable) {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(NumberColumn, row.tickedByDefault ? Qt::Checked : Qt::Unchecked);
    } else {
        item->setFlags(Qt::NoItemFlags);
    }
    QLineEdit* field = nullptr;
    // The field sits over the Start cell. Each keystroke reruns Update, so Problem checks the
    // address as it is typed.
    if (row.needsStartAddress) {
        field = new QLineEdit(list_);
        field->setObjectName(QString("StartAddress%1").arg(row.number));
        field->setPlaceholderText("start address");
        field->setToolTip("In decimal, or in hex as 0x8000, $8000, #8000 or 8000h");
        list_->setItemWidget(item, StartColumn, field);
        connect(field, &QLineEdit::textChanged, this, [this] { Update(); });
    }
    // A null is pushed for rows without a field, to keep startFields_ aligned with rows_.
    startFields_.push_back(field);
}

bool TTapeBlockDialog::Ticked(std::size_t row) const {
    return list_->topLevelItem(static_cast<int>(row))->checkState(NumberColumn) == Qt::Checked;
}

std::optional<std::uint16_t> TTapeBlockDialog::StartAddress(std::size_t row) const {
    const QLineEdit* field = startFields_[row];
    if (field == nullptr) return std::nullopt;
    // Problem treats an empty result as text that is not an address.
    return ReadAddress(field->text().trimmed().toStdString());
}

TTapeSendChoice TTapeBlockDialog::Choice() const {
    TTapeSendChoice choice;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Rows are reported by their block number, not their position. Rows without a field carry
        // no start address.
        if (Ticked(i)) choice.rows.push_back({rows_[i].number, StartAddress(i)});
    }
    choice.rewriteLoader = rewrite_->isChecked();
    return choice;
}

QString TTapeBlockDialog::Problem() const {
    // Only the first ticked row with a problem is reported, and later rows are not checked. The
    // variable any records whether anything is ticked at all.
    bool any = false;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!Ticked(i)) continue;
        any = true;
        if (!rows_[i].needsStartAddress) continue;
        const QString block = QString("Block %1: ").arg(rows_[i].number);
        const std::optional<std::uint16_t> start = StartAddress(i);
        if (!start) {
            // This row needs a start address, so AddRow gave it a field and the pointer is not
            // null.
            const QString typed = startFields_[i]->text().trimmed();
            if (typed.isEmpty()) return block + "give the address to load it at.";
            return block + typed + " is not an address: give " + kAddressForms + ".";
        }
        const std::string problem = StartAddressProblem(*start, rows_[i].data.size());
        if (!problem.empty()) return block + QString::fromStdString(problem) + ".";
    }
    return any ? QString() : "Tick the blocks to send.";
}

QString TTapeBlockDialog::LoadCommand() const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Only the first ticked row decides the command: if it is headerless bytes, the result is
        // LOAD *"b" CODE.
        if (Ticked(i)) return "LOAD *\"b\"" + LoadParameters(rows_[i]);
    }
    return {};
}

void TTapeBlockDialog::Update() {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Unticked rows' fields are disabled but keep their text.
        if (startFields_[i] != nullptr) startFields_[i]->setEnabled(Ticked(i));
    }
    const QString problem = Problem();
    // Send is enabled only when Problem finds nothing.
    send_->setEnabled(problem.isEmpty());
    hint_->setText(problem.isEmpty()
                       ? "On the Spectrum type " + LoadCommand() + ", then press Send."
                       : problem);
}
