// The save and open dialogs: their titles, filters and options, the refusal of a folder
// that does not exist, and no settings file left behind.
#include "file_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>
#include <filesystem>

#include "temp_dir.h"
#include "transfer_file_dialog.h"
#include "ui_fakes.h"

namespace {

class FileDialogsTest : public ::testing::Test {
  protected:
    // Types a name into the open dialog and presses its OK, as the user does.
    static void TypeAndAccept(TTransferFileDialog& dialog, const QString& name) {
        // fileNameEdit is Qt's own name for the name field of its non-native dialog, which these
        // dialogs use.
        auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        // accept is virtual, so the dialog's own checks run just as when OK is pressed.
        dialog.accept();
    }

    static QStringList ShownPatterns(TTransferFileDialog& dialog) {
        // The model's name filters are the patterns the list really applies, which can differ from
        // the filter's label.
        return dialog.findChild<QFileSystemModel*>()->nameFilters();
    }

    TRecordingBoxes boxes;
    TTempDir dir;
};

TEST_F(FileDialogsTest, TheSaveDialogIsSetUpAsDesigned) {
    auto dialog = MakeSaveDialog(nullptr, boxes);
    EXPECT_EQ(dialog->windowTitle(), "Save Zx Spectrum File as...");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(dialog->defaultSuffix(), "snp");
    EXPECT_EQ(dialog->nameFilters(),
              QStringList({"Dazov Snapshot Files (*.snp;*.dazov)", "TAP Files (*.tap)",
                           "TZX Files (*.tzx)", "Headerless Snapshot Files (*.hls)",
                           "Microdrive cartridge (*.mdr)", "All Files (*.*)"}));
    EXPECT_EQ(dialog->selectedNameFilter(), "Dazov Snapshot Files (*.snp;*.dazov)");
    EXPECT_EQ(ShownPatterns(*dialog), QStringList({"*.snp", "*.dazov"}));
    // The name field starts out holding the selected filter's patterns as text.
    EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), "*.snp;*.dazov");
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite))
        << "the window asks about an existing file, offering to add to a tape";
    // Without the non-native dialog, the named child widgets these tests look up would not exist.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly));
    EXPECT_TRUE(dialog->isSizeGripEnabled());
}

TEST_F(FileDialogsTest, TheOpenDialogIsSetUpAsDesigned) {
    auto dialog = MakeOpenDialog(nullptr, boxes);
    EXPECT_EQ(dialog->windowTitle(), "Open Zx Spectrum Snapshot File");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->nameFilters(),
              QStringList({"Dazov Snapshot Files (*.snp;*.dazov)", "Screen Files (*.scr)",
                           "Tape Images (*.tap;*.tzx;*.pzx)", "Snapshots (*.z80;*.sna;*.szx)",
                           "BASIC text (*.bas)", "All Files (*.*)"}));
    EXPECT_EQ(ShownPatterns(*dialog), QStringList({"*.snp", "*.dazov"}));
    EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), "*.snp;*.dazov");
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(dialog->isSizeGripEnabled());
}

TEST_F(FileDialogsTest, ThePngDialogOffersTheSuggestedFileInItsFolder) {
    const std::string suggested = dir.Path("got.snp.png");
    auto dialog = MakePngDialog(nullptr, boxes, suggested);
    EXPECT_EQ(dialog->windowTitle(), "Save as PNG");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), "png");
    EXPECT_EQ(dialog->nameFilters(), QStringList({"PNG Images (*.png)", "All Files (*.*)"}));
    // The suggested path is split into the folder and the name shown in the field.
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), dir.Root().string());
    EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), "got.snp.png");
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite)) << "asks first";
    // Accepting without typing anything chooses the suggested file.
    dialog->accept();
    EXPECT_EQ(dialog->ChosenPath(), suggested);
}

TEST_F(FileDialogsTest, FiltersShowTheirPatternsWithAllFilesMeaningEveryFile) {
    auto dialog = MakeSaveDialog(nullptr, boxes);
    dialog->setDirectory(QString::fromStdString(dir.Root().string()));
    dialog->show();
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    name->setText("game.snp");
    const std::pair<QString, QStringList> cases[] = {
        {"TAP Files (*.tap)", {"*.tap"}},
        {"All Files (*.*)", {"*"}},
        {"Dazov Snapshot Files (*.snp;*.dazov)", {"*.snp", "*.dazov"}},
    };
    for (const auto& [filter, patterns] : cases) {
        SCOPED_TRACE(filter.toStdString());
        types->setCurrentIndex(types->findText(filter));
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so
        // both signals are emitted here as a user's pick would emit them.
        emit types->activated(types->currentIndex());
        emit types->textActivated(filter);
        // All Files shows as "*", so files with no dot are listed too, and the typed name is never
        // given ".*".
        EXPECT_EQ(ShownPatterns(*dialog), patterns);
        EXPECT_FALSE(name->text().endsWith(".*")) << name->text().toStdString();
    }
}

TEST_F(FileDialogsTest, ANameInAFolderThatDoesNotExistIsRefused) {
    auto dialog = MakeSaveDialog(nullptr, boxes);
    dialog->setDirectory(QString::fromStdString(dir.Root().string()));
    dialog->show();
    // The folder is missing, so a warning titled like the dialog appears, the dialog stays open
    // and no folder is made.
    TypeAndAccept(*dialog, QString::fromStdString(dir.Path("missing/game.tap")));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, "warning");
    EXPECT_EQ(boxes.shown[0].caption, "Save Zx Spectrum File as...");
    EXPECT_TRUE(boxes.shown[0].text.contains("missing")) << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(std::filesystem::exists(dir.Path("missing")));

    // A bare name is taken in the current folder, with the default suffix snp added.
    TypeAndAccept(*dialog, "game");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->ChosenPath(), dir.Path("game.snp")) << "the default extension is added";
}

TEST_F(FileDialogsTest, ANameWithWildcardsFiltersTheListInsteadOfNamingAFile) {
    auto dialog = MakeSaveDialog(nullptr, boxes);
    dialog->setDirectory(QString::fromStdString(dir.Root().string()));
    dialog->show();
    // A name with wildcards filters the list and leaves the dialog open; the second one shows that
    // the patterns follow what was typed, and no box appears.
    TypeAndAccept(*dialog, "*.snp;*.dazov");
    EXPECT_TRUE(dialog->isVisible());
    TypeAndAccept(*dialog, "*.tap");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(ShownPatterns(*dialog), QStringList({"*.tap"}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FileDialogsTest, TheOpenDialogRefusesAFileThatDoesNotExist) {
    WriteBytes(dir.Path("there.snp"), {1, 2, 3});
    auto dialog = MakeOpenDialog(nullptr, boxes);
    dialog->setDirectory(QString::fromStdString(dir.Root().string()));
    dialog->show();
    // A missing file is refused with a box captioned with the open dialog's title; then an
    // existing one is taken.
    TypeAndAccept(*dialog, QString::fromStdString(dir.Path("absent.snp")));
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Open Zx Spectrum Snapshot File");
    TypeAndAccept(*dialog, QString::fromStdString(dir.Path("there.snp")));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->ChosenPath(), dir.Path("there.snp"));
}

TEST_F(FileDialogsTest, AskingAnswersThePathOrNothingAndLeavesNoSettingsFile) {
    const QString configHome = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    // XDG_CONFIG_HOME must point at an empty folder, so the last check can tell whether the
    // dialogs wrote anything there.
    ASSERT_FALSE(configHome.isEmpty());
    ASSERT_TRUE(QDir(configHome).isEmpty());
    TQtFileDialogs dialogs(boxes);
    // The timer fires inside the modal save dialog that AskSaveFileName opens and types the path
    // into it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TTransferFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        TypeAndAccept(*dialog, QString::fromStdString(dir.Path("block.tap")));
    });
    EXPECT_EQ(dialogs.AskSaveFileName(nullptr), dir.Path("block.tap"));

    // Closing the open dialog without choosing anything answers nullopt.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(dialogs.AskOpenFileName(nullptr), std::nullopt);

    EXPECT_TRUE(QDir(configHome).isEmpty()) << "Qt's dialog state was written";
}

}  // namespace
