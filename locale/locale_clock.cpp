/*
 * Builds the clock the activity log reads from the desktop locale. The constructor takes the short
 * date format, a long time format reshaped by LogTimeFormat and the decimal point once, and the
 * text methods only apply those stored formats. LogTimeFormat splits a format into runs of one
 * pattern letter and literal text, drops the time zone and the fraction of a second, and widens
 * minutes and seconds to two digits. Now reads the wall clock as a Julian day number plus hour,
 * minute, second and millisecond.
 */
#include "locale_clock.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <vector>

namespace {

// One piece of a date-time format: a run of one pattern letter, or literal text.
struct TFormatPiece {
    QString text;
    bool pattern = false;
};

std::vector<TFormatPiece> SplitFormat(const QString& format) {
    std::vector<TFormatPiece> pieces;
    // Each pass takes one piece and moves i to its end, so the pieces joined together give the
    // format back unchanged.
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype end = i + 1;
        if (c == u'\'') {
            // Quoted literal text, quotes kept; '' inside stands for one quote.
            while (end < format.size()) {
                if (format[end] == u'\'' &&
                    (end + 1 >= format.size() || format[end + 1] != u'\'')) {
                    ++end;
                    break;
                }
                // For 'o''clock' the doubled quote is stepped over as a pair, so the whole quoted
                // text stays one piece; a quote that is never closed runs to the end of the
                // format.
                end += format[end] == u'\'' ? 2 : 1;
            }
            pieces.push_back({format.mid(i, end - i), false});
        } else if (c.isLetter()) {
            while (end < format.size() && format[end] == c) ++end;
            pieces.push_back({format.mid(i, end - i), true});
        } else {
            while (end < format.size() && !format[end].isLetter() && format[end] != u'\'') ++end;
            pieces.push_back({format.mid(i, end - i), false});
        }
        i = end;
    }
    return pieces;
}

}  // namespace

QString LogTimeFormat(const QString& longTimeFormat) {
    std::vector<TFormatPiece> pieces = SplitFormat(longTimeFormat);
    QString format;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        TFormatPiece& piece = pieces[i];
        if (!piece.pattern) continue;
        const QChar letter = piece.text[0];
        if (letter == u't') {
            // A 't' run is the time zone.
            piece.text.clear();
        } else if (letter == u'z') {
            piece.text.clear();
            // The separator before the fraction goes with it.
            if (i > 0 && !pieces[i - 1].pattern) pieces[i - 1].text.clear();
        } else if (letter == u'm' || letter == u's') {
            // "h:m:s" becomes "h:mm:ss", so 9:05:03 keeps its leading zeros.
            piece.text = QString(2, letter);
        }
    }
    for (const TFormatPiece& piece : pieces) format += piece.text;
    // Trimming drops the space left behind by a removed time zone, as in "h:mm:ss t".
    return format.trimmed();
}

TLocaleClock::TLocaleClock(const QLocale& locale)
    : locale_(locale),
      dateFormat_(locale.dateFormat(QLocale::ShortFormat)),
      timeFormat_(LogTimeFormat(locale.timeFormat(QLocale::LongFormat))),
      decimalSeparator_(locale.decimalPoint().toStdString()) {}

TClockReading TLocaleClock::Now() {
    const QDateTime now = QDateTime::currentDateTime();
    const QTime time = now.time();
    TClockReading reading;
    // Julian day numbers run on across months and years, so two readings can be subtracted to
    // count days.
    reading.day = now.date().toJulianDay();
    reading.time = {
        static_cast<std::uint16_t>(time.hour()), static_cast<std::uint16_t>(time.minute()),
        static_cast<std::uint16_t>(time.second()), static_cast<std::uint16_t>(time.msec())};
    return reading;
}

std::string TLocaleClock::DateText() {
    return locale_.toString(QDate::currentDate(), dateFormat_).toStdString();
}

std::string TLocaleClock::TimeText() {
    return locale_.toString(QTime::currentTime(), timeFormat_).toStdString();
}

std::string TLocaleClock::DecimalSeparator() {
    return decimalSeparator_;
}
