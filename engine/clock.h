#pragma once

#include <string>

#include "time_of_day.h"

// Time and locale as the activity log needs them.
class IClock {
  public:
    virtual ~IClock() = default;
    virtual TClockReading Now() = 0;
    virtual std::string DateText() = 0;  // today in the user's short date format
    virtual std::string TimeText() = 0;  // now in the user's long time format, no fractions
    virtual std::string DecimalSeparator() = 0;
};

// The C library's clock and locale; the window uses the desktop's locale instead.
class TSystemClock : public IClock {
  public:
    TClockReading Now() override;
    std::string DateText() override;
    std::string TimeText() override;
    std::string DecimalSeparator() override;
};
