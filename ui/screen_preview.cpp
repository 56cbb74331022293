/*
 * Opens a separate top-level window that holds its own copy of the screen bytes. It shows them
 * through a TScreenView and offers to save them as PNG. The save runs inside RunHandler, which is
 * given the message boxes.
 */
#include "screen_preview.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "error_box.h"
#include "screen_image.h"
#include "screen_view.h"

TScreenPreview::TScreenPreview(std::vector<std::uint8_t> screen, const std::string& path,
                               IFileDialogs& dialogs, IMessageBoxes& boxes, QWidget* parent)
    : QWidget(parent, Qt::Window),
      screen_(std::move(screen)),
      path_(path),
      dialogs_(dialogs),
      boxes_(boxes) {
    // Closing the window frees it, along with its copy of the screen.
    setAttribute(Qt::WA_DeleteOnClose);
    // The caption is the file name alone, e.g. "/tmp/game.scr" gives "game.scr".
    setWindowTitle(QFileInfo(QFile::decodeName(path_.c_str())).fileName());
    ScreenView = new TScreenView(screen_, this);
    ScreenView->setObjectName("ScreenView");
    CmdSavePng = new QPushButton(QString::fromUtf8("Save as PNG\u2026"), this);
    CmdSavePng->setObjectName("CmdSavePng");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ScreenView);
    layout->addWidget(CmdSavePng, 0, Qt::AlignRight);
    connect(CmdSavePng, &QPushButton::clicked, this,
            [this] { RunHandler(boxes_, this, [this] { CmdSavePngClick(); }); });
    // The whole picture at twice its size, even where Qt would keep a new window smaller.
    resize(sizeHint());
}

void TScreenPreview::CmdSavePngClick() {
    // Suggests the source path plus ".png", e.g. "game.scr.png"; a cancelled dialog writes
    // nothing.
    const std::optional<std::string> chosen = dialogs_.AskPngFileName(this, path_ + ".png");
    if (!chosen) return;
    SaveScreenPng(*chosen, screen_, {}, 1);
}
