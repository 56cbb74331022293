#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;

// A machine snapshot before it is sent: its screen, the summary (machine, where it resumes,
// packing and estimated time, what cannot be kept exactly), a line telling the Spectrum
// user what to type, the Fast tick (off at first), and Send and Cancel. The summary shown
// is the one for the load the tick chooses.
class TSnapshotSendDialog : public QDialog {
    Q_OBJECT
  public:
    TSnapshotSendDialog(QWidget* parent, const std::string& path,
                        const std::vector<std::uint8_t>& screen,
                        const std::vector<std::string>& summary,
                        const std::vector<std::string>& fastSummary,
                        const std::string& loadCommand);

    bool Fast() const;

  private:
    void ShowSummary();

    QStringList summary_;
    QStringList fastSummary_;
    QLabel* summaryLabel_;
    QCheckBox* fast_;
};
