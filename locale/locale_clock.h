#pragma once

#include <QLocale>
#include <QString>

#include "clock.h"

// A long time format as the activity log shows it: no fractions of a second and no time
// zone; minutes and seconds always two digits.
QString LogTimeFormat(const QString& longTimeFormat);

// The desktop's clock and locale. The formats are read once, when the clock is made at
// start-up, so a change of the desktop's settings shows only after a restart.
class TLocaleClock : public IClock {
  public:
    explicit TLocaleClock(const QLocale& locale = QLocale::system());

    TClockReading Now() override;
    std::string DateText() override;
    std::string TimeText() override;
    std::string DecimalSeparator() override;

  private:
    QLocale locale_;
    QString dateFormat_;
    QString timeFormat_;
    std::string decimalSeparator_;
};
