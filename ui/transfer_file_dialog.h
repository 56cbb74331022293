#pragma once

#include <QFileDialog>
#include <memory>
#include <string>

#include "message_boxes.h"

// The save and open dialogs of a transfer, and the one for a picture: Qt's own dialog widgets, so
// that these checks run on every desktop. A name whose folder does not exist is refused, and so is,
// when opening, a file that does not exist. A name with wildcards ("*", "?") filters the list
// instead of naming a file.
class TTransferFileDialog : public QFileDialog {
    Q_OBJECT
  public:
    TTransferFileDialog(QWidget* parent, IMessageBoxes& boxes);

    // Filters as "Name (patterns)", patterns separated by ";" and "*.*" meaning every file;
    // the first is selected.
    void SetFilters(const QStringList& filters);

    // The chosen file, in the file system's own encoding of names.
    std::string ChosenPath() const;

  public slots:
    void accept() override;

  private:
    void ShowFilesMatching(const QString& patterns);
    void KeepNameOnFilterChange();
    void Refuse(const QString& text);

    IMessageBoxes& boxes_;
    QString nameBeforeFilterChange_;
};

// "Save Zx Spectrum File as...": the name to store a received block under.
std::unique_ptr<TTransferFileDialog> MakeSaveDialog(QWidget* parent, IMessageBoxes& boxes);
// "Open Zx Spectrum Snapshot File": the file to send.
std::unique_ptr<TTransferFileDialog> MakeOpenDialog(QWidget* parent, IMessageBoxes& boxes);
// "Save as PNG": the file to write a picture to, suggested is the name offered first.
std::unique_ptr<TTransferFileDialog> MakePngDialog(QWidget* parent, IMessageBoxes& boxes,
                                                   const std::string& suggested);
