// The log's date and time follow the desktop's locale, as its long time format without
// fractions or time zone.
#include "locale_clock.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

namespace {

// Each long format loses its time zone token t and any fraction along with its separator. A single
// m or s becomes mm or ss, hours keep their own width, and quoted text stays.
TEST(LocaleClock, TheLogTimeFormatDropsFractionsAndTimeZoneAndPadsMinutesAndSeconds) {
    const std::pair<QString, QString> cases[] = {
        {"h:mm:ss AP t", "h:mm:ss AP"}, {"HH:mm:ss t", "HH:mm:ss"},
        {"H.mm.ss t", "H.mm.ss"},       {"HH:mm:ss.zzz", "HH:mm:ss"},
        {"HH:mm:ss,z t", "HH:mm:ss"},   {"AP h:m:s", "AP h:mm:ss"},
        {"t HH:mm:ss", "HH:mm:ss"},     {"H'h'mm'm'ss's' t", "H'h'mm'm'ss's'"},
    };
    for (const auto& [longFormat, logFormat] : cases) {
        EXPECT_EQ(LogTimeFormat(longFormat), logFormat) << longFormat.toStdString();
    }
}

TEST(LocaleClock, LocalesGiveTheirOwnDateTimeAndDecimalSeparator) {
    // The 250 milliseconds appear in none of the expected texts, since the log format drops
    // fractions.
    const QTime time(9, 5, 7, 250);
    struct TCase {
        const char* locale;
        QString time;
        std::string separator;
    };
    const TCase cases[] = {
        {"en_US", "9:05:07 AM", "."},
        {"de_DE", "09:05:07", ","},
        {"fi_FI", "9.05.07", ","},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(c.locale);
        EXPECT_EQ(locale.toString(time, LogTimeFormat(locale.timeFormat(QLocale::LongFormat))),
                  c.time);
        // The same locale drives the clock's decimal separator and its short-format date text.
        TLocaleClock clock(locale);
        EXPECT_EQ(clock.DecimalSeparator(), c.separator);
        EXPECT_EQ(clock.DateText(),
                  locale.toString(QDate::currentDate(), QLocale::ShortFormat).toStdString());
    }
}

TEST(LocaleClock, NowCountsDaysSoThatATransferOverMidnightStaysPositive) {
    TLocaleClock clock(QLocale("en_US"));
    // The day is the Julian day number, so two readings taken across midnight still differ by a
    // positive count of days.
    const TClockReading reading = clock.Now();
    EXPECT_EQ(reading.day, QDate::currentDate().toJulianDay());
    EXPECT_LT(reading.time.hour, 24);
    EXPECT_LT(reading.time.millisecond, 1000);
}

}  // namespace
