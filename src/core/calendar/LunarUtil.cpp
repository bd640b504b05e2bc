/*
 * Converts Gregorian dates to lunar ones and names the festival, solar term or lunar day of a
 * date. solarToLunar finds the lunar year from packed new-year dates, then subtracts month lengths
 * held as bits until the remainder is the day. The festival functions build a digit key from the
 * date and search lists whose entries join such a key to a name. Lists that depend on the year go
 * through a mutex-guarded cache, and dayLabel puts the pieces together by priority.
 */
#include "core/calendar/LunarUtil.h"

#include "core/calendar/SolarTermUtil.h"

#include <QDate>
#include <QHash>

#include <mutex>

namespace tarnwick {

// Entries are a two-digit month and day followed by the name; lookup relies on this layout.
const QStringList LunarUtil::SOLAR_CALENDAR = {
    QStringLiteral("0101元旦"),
    QStringLiteral("0214情人节"),
    QStringLiteral("0308妇女节"),
    QStringLiteral("0312植树节"),
    QStringLiteral("0315消权日"),
    QStringLiteral("0401愚人节"),
    QStringLiteral("0422地球日"),
    QStringLiteral("0501劳动节"),
    QStringLiteral("0504青年节"),
    QStringLiteral("0601儿童节"),
    QStringLiteral("0701建党节"),
    QStringLiteral("0801建军节"),
    QStringLiteral("0910教师节"),
    QStringLiteral("1001国庆节"),
    QStringLiteral("1031万圣节"),
    QStringLiteral("1111光棍节"),
    QStringLiteral("1224平安夜"),
    QStringLiteral("1225圣诞节"),
};

// The first entry has no date key because the last day of the twelfth month varies between 29 and
// 30. getTraditionFestival takes it by position, so it must stay first.
const QStringList LunarUtil::TRADITION_FESTIVAL_STR = {
    QStringLiteral("除夕"),
    QStringLiteral("0101春节"),
    QStringLiteral("0115元宵"),
    QStringLiteral("0505端午"),
    QStringLiteral("0707七夕"),
    QStringLiteral("0815中秋"),
    QStringLiteral("0909重阳"),
};

// getSpecialFestivals takes these by index, so their order must match the dates it computes.
const QStringList LunarUtil::SPECIAL_FESTIVAL_STR = {
    QStringLiteral("母亲节"),
    QStringLiteral("父亲节"),
    QStringLiteral("感恩节"),
};

namespace {

const QStringList &dayNames()
{
    static const QStringList names = {
        QStringLiteral("初一"),
        QStringLiteral("初二"),
        QStringLiteral("初三"),
        QStringLiteral("初四"),
        QStringLiteral("初五"),
        QStringLiteral("初六"),
        QStringLiteral("初七"),
        QStringLiteral("初八"),
        QStringLiteral("初九"),
        QStringLiteral("初十"),
        QStringLiteral("十一"),
        QStringLiteral("十二"),
        QStringLiteral("十三"),
        QStringLiteral("十四"),
        QStringLiteral("十五"),
        QStringLiteral("十六"),
        QStringLiteral("十七"),
        QStringLiteral("十八"),
        QStringLiteral("十九"),
        QStringLiteral("二十"),
        QStringLiteral("廿一"),
        QStringLiteral("廿二"),
        QStringLiteral("廿三"),
        QStringLiteral("廿四"),
        QStringLiteral("廿五"),
        QStringLiteral("廿六"),
        QStringLiteral("廿七"),
        QStringLiteral("廿八"),
        QStringLiteral("廿九"),
        QStringLiteral("三十"),
    };
    return names;
}

const QStringList &monthNames()
{
    static const QStringList names = {
        QStringLiteral("正月"),
        QStringLiteral("二月"),
        QStringLiteral("三月"),
        QStringLiteral("四月"),
        QStringLiteral("五月"),
        QStringLiteral("六月"),
        QStringLiteral("七月"),
        QStringLiteral("八月"),
        QStringLiteral("九月"),
        QStringLiteral("十月"),
        QStringLiteral("冬月"),
        QStringLiteral("腊月"),
    };
    return names;
}

// Days since a fixed epoch of the proleptic Gregorian calendar, with March as the first month so
// that the leap day falls at the end of the counted year.
int dayNumber(int y, int m, int d)
{
    // March becomes 0 and February 11. January and February become 10 and 11, for which mm / 10 is
    // 1 and moves them into the previous counted year.
    const int mm = (m + 9) % 12;
    const int yy = y - mm / 10;
    // (mm * 306 + 5) / 10 is the number of days before the month: 0 for March, 31 for April, 61
    // for May.
    return 365 * yy + yy / 4 - yy / 100 + yy / 400 + (mm * 306 + 5) / 10 + (d - 1);
}

// The first entry of `table` that holds `key` names the festival: the entry without the key.
QString lookup(const QStringList &table, const QString &key)
{
    for (const QString &entry : table) {
        if (entry.contains(key)) {
            QString name = entry;
            return name.remove(key);
        }
    }
    return {};
}

// Per-year lists computed on first use and kept for the life of the process.
class YearCache
{
public:
    explicit YearCache(QStringList (*compute)(int))
        : m_compute(compute)
    {
    }

    QStringList get(int year)
    {
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_years.constFind(year);
            if (it != m_years.constEnd()) {
                return *it;
            }
        }
        // Computed without holding the lock, so a slow year does not block readers of others. Two
        // threads may compute the same year at once; the later insert replaces the earlier.
        // Callers get their own QStringList, not a reference into the hash.
        QStringList list = m_compute(year);
        std::lock_guard lock(m_mutex);
        m_years.insert(year, list);
        return list;
    }

private:
    QStringList (*m_compute)(int);
    std::mutex m_mutex;
    QHash<int, QStringList> m_years;
};

YearCache &solarTermsCache()
{
    static YearCache cache(&SolarTermUtil::getSolarTerms);
    return cache;
}

YearCache &specialFestivalCache()
{
    static YearCache cache(&LunarUtil::getSpecialFestivals);
    return cache;
}

} // namespace

LunarDate LunarUtil::solarToLunar(int year, int month, int day)
{
    const int key = year * 10000 + month * 100 + day;
    // Rejects out-of-range dates before the tables are indexed. The QDate test also catches dates
    // such as 30 February, whose key lies inside the range.
    if (key < kFirstSupportedDay || key > kLastSupportedDay || !QDate(year, month, day).isValid()) {
        return {};
    }
    // The first element of SOLAR is the base year; the elements after it are the packed new-year
    // dates of the following years.
    int index = year - SOLAR[0];
    // Year, month and day are packed from high bits to low, so integer order is date order. A date
    // before its year's lunar new year belongs to the previous lunar year: 15 January 2024
    // precedes 10 February 2024 and so falls in lunar 2023.
    if (year * 512 + month * 32 + day < SOLAR[index]) {
        --index;
    }
    const int packed = SOLAR[index];
    const int newYearYear = packed >> 9;
    const int newYearMonth = (packed >> 5) & 0xF;
    const int newYearDay = packed & 0x1F;
    // The added 1 makes the new-year day itself day 1 of the lunar year.
    int offset = dayNumber(year, month, day) - dayNumber(newYearYear, newYearMonth, newYearDay) + 1;

    const int bits = LUNAR_MONTH_DAYS[index];
    const int leapMonth = (bits >> 13) & 0xF;
    int lunarMonth = 1;
    for (int position = 1; position <= 13; ++position) {
        // Position 1 is bit 12 and position 13 is bit 0; a set bit means 30 days. With a first
        // month of 29 days, offset 45 becomes day 16 of position 2.
        const int length = (bits >> (13 - position)) & 1 ? 30 : 29;
        if (offset <= length) {
            break;
        }
        ++lunarMonth;
        offset -= length;
    }

    LunarDate result { index + SOLAR[0], lunarMonth, offset, 0 };
    // Counted positions past the leap month are one ahead of the month numbers.
    if (leapMonth != 0 && lunarMonth > leapMonth) {
        result.month = lunarMonth - 1;
        result.leap = lunarMonth == leapMonth + 1 ? 1 : 0;
    }
    return result;
}

QString LunarUtil::numToChinese(int lunarMonth, int lunarDay, int leap)
{
    // The first day of a month shows the month's name in place of 初一.
    if (lunarDay == 1) {
        return numToChineseMonth(lunarMonth, leap);
    }
    return lunarDayName(lunarDay);
}

QString LunarUtil::lunarDayName(int lunarDay)
{
    // Day 0 of an invalid LunarDate ends here, so a date outside the tables gets an empty label
    // unless it has a festival or solar term.
    if (lunarDay < 1 || lunarDay > 30) {
        return {};
    }
    return dayNames().at(lunarDay - 1);
}

QString LunarUtil::numToChineseMonth(int lunarMonth, int leap)
{
    if (lunarMonth < 1 || lunarMonth > 12) {
        return {};
    }
    const QString &name = monthNames().at(lunarMonth - 1);
    return leap == 1 ? QStringLiteral("闰") + name : name;
}

int LunarUtil::daysInLunarMonth(int lunarYear, int leap)
{
    if (lunarYear < kFirstInfoYear || lunarYear > kLastInfoYear) {
        return 0;
    }
    const int info = LUNAR_INFO[lunarYear - kFirstInfoYear];
    const int leapMonth = (info >> 20) & 0xF;
    // Bits 19 … 7 hold positions 1 … 13. The ordinary twelfth month is position 13 when a leap
    // month comes before it, position 12 otherwise; a leap twelfth month is position 13.
    int position = 12;
    if (leapMonth == 12 ? leap > 0 : leapMonth != 0) {
        position = 13;
    }
    // Position 12 is bit 8 and position 13 is bit 7.
    return (info >> (20 - position)) & 1 ? 30 : 29;
}

QString LunarUtil::getString(int a, int b)
{
    // Pads both numbers to two digits, so 5 and 1 give "0501", the form of the keys in the
    // festival lists.
    return QStringLiteral("%1%2").arg(a, 2, 10, QLatin1Char('0')).arg(b, 2, 10, QLatin1Char('0'));
}

QString LunarUtil::dateToString(int year, int month, int day)
{
    return QString::number(year) + getString(month, day);
}

QString LunarUtil::gregorianFestival(int month, int day)
{
    return lookup(SOLAR_CALENDAR, getString(month, day));
}

QString LunarUtil::getTraditionFestival(int lunarYear, int lunarMonth, int lunarDay, int leap)
{
    // Outside 1900-2099 the length is 0, which equals no real day, so the eve goes unnamed there.
    if (lunarMonth == 12 && lunarDay == daysInLunarMonth(lunarYear, leap)) {
        return TRADITION_FESTIVAL_STR.at(0);
    }
    return lookup(TRADITION_FESTIVAL_STR, getString(lunarMonth, lunarDay));
}

QString LunarUtil::getSpecialFestival(int year, int month, int day)
{
    return lookup(specialFestivalCache().get(year), dateToString(year, month, day));
}

QString LunarUtil::getSolarTerm(int year, int month, int day)
{
    return lookup(solarTermsCache().get(year), dateToString(year, month, day));
}

QStringList LunarUtil::getSpecialFestivals(int year)
{
    // Weekday of the month's first day, Sunday = 0 … Saturday = 6.
    const auto firstWeekday = [year](int month) { return QDate(year, month, 1).dayOfWeek() % 7; };
    const int may = firstWeekday(5);
    const int june = firstWeekday(6);
    const int november = firstWeekday(11);
    // Second Sunday of May. In 2024 May began on a Wednesday (3), giving 15 - 3 = 12. When the
    // month begins on a Sunday the formula would be a week late, hence the separate 8.
    const int mothersDay = may == 0 ? 8 : 15 - may;
    // Third Sunday of June: a Saturday start (6), as in 2024, gives 16.
    const int fathersDay = june == 0 ? 15 : 22 - june;
    // Fourth Thursday of November. A month starting on Friday or Saturday has its first Thursday a
    // week later: 2024 gives 33 - 5 = 28, while 2023, starting on a Wednesday, gives 26 - 3 = 23.
    const int thanksgiving = november >= 5 ? 33 - november : 26 - november;
    return {
        dateToString(year, 5, mothersDay) + SPECIAL_FESTIVAL_STR.at(0),
        dateToString(year, 6, fathersDay) + SPECIAL_FESTIVAL_STR.at(1),
        dateToString(year, 11, thanksgiving) + SPECIAL_FESTIVAL_STR.at(2),
    };
}

LunarUtil::DayLabel LunarUtil::dayLabel(int year, int month, int day)
{
    const LunarDate lunar = solarToLunar(year, month, day);
    // The list order is the priority and the first non-empty name wins. On 1 October 2020, which
    // was also the Mid-Autumn day, the label is 国庆节.
    for (const QString &name : { getSolarTerm(year, month, day), gregorianFestival(month, day),
             lunar.isValid() ? getTraditionFestival(lunar.year, lunar.month, lunar.day, lunar.leap)
                             : QString(),
             getSpecialFestival(year, month, day) }) {
        if (!name.isEmpty()) {
            return { name, true };
        }
    }
    return { numToChinese(lunar.month, lunar.day, lunar.leap), false };
}

} // namespace tarnwick
