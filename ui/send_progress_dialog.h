#pragma once

#include <QDialog>
#include <string>

class TCancelToken;

// The small window beside the main one while a send (or a cartridge read) runs: what is
// going on and a Cancel button that stops it. It is not modal, so the main window with its
// log and progress bar stays in reach; closing it cancels as well.
class TSendProgressDialog : public QDialog {
    Q_OBJECT
  public:
    TSendProgressDialog(QWidget* parent, const QString& title, const QString& text,
                        TCancelToken& control);

    void reject() override;

  private:
    TCancelToken& control_;
};
