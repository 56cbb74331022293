#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

// A machine snapshot before it is sent: its screen, the summary (machine, where it resumes,
// packing and estimated time, what cannot be kept exactly), a line telling the Spectrum
// user what to type, and Send and Cancel.
class TSnapshotSendDialog : public QDialog {
    Q_OBJECT
  public:
    TSnapshotSendDialog(QWidget* parent, const std::string& path,
                        const std::vector<std::uint8_t>& screen,
                        const std::vector<std::string>& summary, const std::string& loadCommand);
};
