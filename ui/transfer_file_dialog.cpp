#include "transfer_file_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>

#include "file_kinds.h"

namespace {

constexpr char kInitialName[] = "*.snp;*.dazov";
constexpr char kAllFiles[] = "All Files (*.*)";

// The filters the file kinds give, then one for every file.
QStringList DialogFilters(const std::vector<std::string>& kindFilters) {
    QStringList filters;
    for (const std::string& filter : kindFilters) filters << QString::fromStdString(filter);
    return filters << kAllFiles;
}

// The patterns inside a filter's last parentheses: "TAP Files (*.tap)" gives "*.tap".
QString PatternsOf(const QString& filter) {
    static const QRegularExpression inParentheses(R"(\(([^()]*)\)\s*$)");
    const QRegularExpressionMatch match = inParentheses.match(filter);
    return match.hasMatch() ? match.captured(1) : filter;
}

bool HasWildcards(const QString& name) {
    return name.contains(u'*') || name.contains(u'?');
}

// Qt's file dialog reads and, on closing, writes its state (last folder, history, view) in
// a settings file of the user's. The program keeps no settings, so that file is pointed at
// a place that cannot exist, not even for root: reading finds nothing, writing fails
// quietly. The program has no settings of its own that this could touch.
void KeepDialogStateUnsaved() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, "/dev/null/dazov");
}

}  // namespace

// Qt's dialog reads its state while it is built, so the settings are moved away first.
TTransferFileDialog::TTransferFileDialog(QWidget* parent, IMessageBoxes& boxes)
    : QFileDialog((KeepDialogStateUnsaved(), parent)), boxes_(boxes) {
    setOption(QFileDialog::DontUseNativeDialog);
    setSizeGripEnabled(true);
    KeepNameOnFilterChange();
    // Qt splits a filter's patterns at spaces only and would match "*.*" against dots.
    connect(this, &QFileDialog::filterSelected, this,
            [this](const QString& filter) { ShowFilesMatching(PatternsOf(filter)); });
}

void TTransferFileDialog::SetFilters(const QStringList& filters) {
    setNameFilters(filters);
    selectNameFilter(filters.value(0));
    ShowFilesMatching(PatternsOf(filters.value(0)));
}

std::string TTransferFileDialog::ChosenPath() const {
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : QFile::encodeName(files.first()).toStdString();
}

void TTransferFileDialog::accept() {
    const QStringList files = selectedFiles();
    if (files.isEmpty()) return QFileDialog::accept();
    const QFileInfo chosen(files.first());
    if (HasWildcards(chosen.fileName())) {
        ShowFilesMatching(chosen.fileName());
        return;
    }
    if (!chosen.absoluteDir().exists()) {
        Refuse(tr("%1\nThis folder does not exist.\nCheck the path and try again.")
                   .arg(QDir::toNativeSeparators(chosen.absolutePath())));
        return;
    }
    if (fileMode() == QFileDialog::ExistingFile && !chosen.exists()) {
        Refuse(tr("%1\nThis file does not exist.\nCheck the file name and try again.")
                   .arg(QDir::toNativeSeparators(chosen.absoluteFilePath())));
        return;
    }
    QFileDialog::accept();
}

void TTransferFileDialog::ShowFilesMatching(const QString& patterns) {
    QStringList list = patterns.split(QRegularExpression("[; ]"), Qt::SkipEmptyParts);
    list.replaceInStrings(QRegularExpression(R"(^\*\.\*$)"), "*");
    if (auto* model = findChild<QFileSystemModel*>()) model->setNameFilters(list);
}

// When saving, Qt gives the typed name the suffix of a newly chosen filter; for "*.*" that
// would turn "game.snp" into "game.*". The name typed before the change is kept then.
// The widgets are found by the names Qt's dialog gives them.
void TTransferFileDialog::KeepNameOnFilterChange() {
    auto* types = findChild<QComboBox*>("fileTypeCombo");
    auto* name = findChild<QLineEdit*>("fileNameEdit");
    if (types == nullptr || name == nullptr) return;
    // The index changes before Qt's own handler rewrites the name.
    connect(types, &QComboBox::currentIndexChanged, this,
            [this, name] { nameBeforeFilterChange_ = name->text(); });
    connect(this, &QFileDialog::filterSelected, this, [this, name] {
        if (acceptMode() == QFileDialog::AcceptSave && name->text().endsWith(".*")) {
            name->setText(nameBeforeFilterChange_);
        }
    });
}

void TTransferFileDialog::Refuse(const QString& text) {
    boxes_.ShowWarning(this, windowTitle(), text);
}

std::unique_ptr<TTransferFileDialog> MakeSaveDialog(QWidget* parent, IMessageBoxes& boxes) {
    auto dialog = std::make_unique<TTransferFileDialog>(parent, boxes);
    dialog->setWindowTitle("Save Zx Spectrum File as...");
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix("snp");
    // The window asks about an existing file itself: a tape image may be added to.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->SetFilters(DialogFilters(SaveDialogFilters()));
    dialog->selectFile(kInitialName);
    return dialog;
}

std::unique_ptr<TTransferFileDialog> MakeOpenDialog(QWidget* parent, IMessageBoxes& boxes) {
    auto dialog = std::make_unique<TTransferFileDialog>(parent, boxes);
    dialog->setWindowTitle("Open Zx Spectrum Snapshot File");
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->SetFilters(DialogFilters(OpenDialogFilters()));
    dialog->selectFile(kInitialName);
    return dialog;
}

std::unique_ptr<TTransferFileDialog> MakePngDialog(QWidget* parent, IMessageBoxes& boxes,
                                                   const std::string& suggested) {
    auto dialog = std::make_unique<TTransferFileDialog>(parent, boxes);
    dialog->setWindowTitle("Save as PNG");
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix("png");
    dialog->SetFilters({"PNG Images (*.png)", kAllFiles});
    dialog->selectFile(QFile::decodeName(suggested.c_str()));
    return dialog;
}
