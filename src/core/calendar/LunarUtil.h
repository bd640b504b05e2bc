#pragma once

#include "core/calendar/LunarTables.h"

#include <QString>
#include <QStringList>

#include <array>

namespace tarnwick {

// A date of the Chinese lunar calendar. The default value (all zero) means "no lunar date": the
// Gregorian date lies outside the years the tables cover.
struct LunarDate
{
    int year = 0;
    int month = 0; // 1-12
    int day = 0; // 1-30
    int leap = 0; // 1 when the month is a leap month

    bool isValid() const { return month > 0; }
    bool operator==(const LunarDate &) const = default;
};

// Lunar dates, their Chinese names and the festival or solar-term name of a day. Everything is
// table-driven integer arithmetic except the solar terms, which are computed once per year and
// kept for the life of the process.
class LunarUtil
{
public:
    static constexpr const std::array<int, 225> &SOLAR = lunar_tables::SOLAR;
    static constexpr const std::array<int, 225> &LUNAR_MONTH_DAYS = lunar_tables::LUNAR_MONTH_DAYS;
    static constexpr const std::array<int, 200> &LUNAR_INFO = lunar_tables::LUNAR_INFO;

    static const QStringList SOLAR_CALENDAR;
    static const QStringList TRADITION_FESTIVAL_STR;
    static const QStringList SPECIAL_FESTIVAL_STR;

    // First and last Gregorian dates that solarToLunar converts.
    static constexpr int kFirstSupportedDay = 18880212;
    static constexpr int kLastSupportedDay = 21111231;
    // Lunar years whose last day the "除夕" rule can find.
    static constexpr int kFirstInfoYear = 1900;
    static constexpr int kLastInfoYear = 2099;

    // An invalid LunarDate outside 1888-02-12 … 2111-12-31 or for a date that does not exist.
    static LunarDate solarToLunar(int year, int month, int day);

    static QString numToChinese(int lunarMonth, int lunarDay, int leap);
    static QString numToChineseMonth(int lunarMonth, int leap);
    // "初一" … "三十" for the days 1 to 30; empty for another day.
    static QString lunarDayName(int lunarDay);
    // Length (29 or 30) of the lunar year's twelfth month, of its leap twelfth month when `leap`
    // is above 0 and the year has one; 0 for a year outside 1900-2099.
    static int daysInLunarMonth(int lunarYear, int leap);

    static QString getString(int a, int b);
    static QString dateToString(int year, int month, int day);

    static QString gregorianFestival(int month, int day);
    static QString getTraditionFestival(int lunarYear, int lunarMonth, int lunarDay, int leap);
    static QString getSpecialFestival(int year, int month, int day);
    static QString getSolarTerm(int year, int month, int day);
    static QStringList getSpecialFestivals(int year);

    // The text under a day number in calendar cells: a solar term or festival name
    // (`isFestival` true) or else the lunar day's name.
    struct DayLabel
    {
        QString text;
        bool isFestival = false;
    };
    static DayLabel dayLabel(int year, int month, int day);
};

} // namespace tarnwick
