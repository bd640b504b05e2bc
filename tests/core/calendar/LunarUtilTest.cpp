#include "core/calendar/LunarUtil.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace tarnwick {
void PrintTo(const LunarDate &d, std::ostream *os)
{
    *os << d.year << '/' << d.month << '/' << d.day << (d.leap ? " leap" : "");
}
} // namespace tarnwick

// The tables carry the published rows: new-year dates, month lengths and leap months.
TEST(LunarUtil, TablesHoldKnownRows)
{
    EXPECT_EQ(LunarUtil::SOLAR[0], 1887);
    EXPECT_EQ(LunarUtil::SOLAR[1888 - 1887], 0xEC04C);
    EXPECT_EQ(LunarUtil::SOLAR[2000 - 1887], 0xFA045);
    EXPECT_EQ(LunarUtil::SOLAR[2024 - 1887], 0xFD04A);
    EXPECT_EQ(LunarUtil::SOLAR[2025 - 1887], 0xFD23D);
    EXPECT_EQ(LunarUtil::SOLAR[2111 - 1887], 0x107E48);
    EXPECT_EQ(LunarUtil::SOLAR.size(), 225u);

    EXPECT_EQ(LunarUtil::LUNAR_MONTH_DAYS[0], 1887);
    EXPECT_EQ(LunarUtil::LUNAR_MONTH_DAYS[1888 - 1887], 0x1694);
    EXPECT_EQ(LunarUtil::LUNAR_MONTH_DAYS[1900 - 1887], 0x1096D);
    EXPECT_EQ(LunarUtil::LUNAR_MONTH_DAYS[2023 - 1887], 0x49B5);
    EXPECT_EQ(LunarUtil::LUNAR_MONTH_DAYS[2025 - 1887], 0xD4AE);
    EXPECT_EQ(LunarUtil::LUNAR_MONTH_DAYS[2057 - 1887], 0xD64);

    EXPECT_EQ(LunarUtil::LUNAR_INFO[1900 - 1900], 0x84B6BF);
    EXPECT_EQ(LunarUtil::LUNAR_INFO[2000 - 1900], 0xC9645);
    EXPECT_EQ(LunarUtil::LUNAR_INFO[2023 - 1900], 0x24DAB6);
    EXPECT_EQ(LunarUtil::LUNAR_INFO[2024 - 1900], 0x4B64A);
    EXPECT_EQ(LunarUtil::LUNAR_INFO[2057 - 1900], 0x6AA44);
    EXPECT_EQ(LunarUtil::LUNAR_INFO.size(), 200u);
}

// Both tables agree on leap months and month lengths for 1900-2099, except 2057's eighth and
// ninth months; the twelfth month (the only one read from LUNAR_INFO) agrees every year.
TEST(LunarUtil, TablesAgreeExceptForTheKnown2057Row)
{
    for (int year = 1900; year <= 2099; ++year) {
        const int info = LunarUtil::LUNAR_INFO[year - 1900];
        const int days = LunarUtil::LUNAR_MONTH_DAYS[year - 1887];
        const int fromInfo = (((info >> 20) & 0xF) << 13) | ((info >> 7) & 0x1FFF);
        if (year == 2057) {
            EXPECT_EQ(fromInfo ^ days, 0x30) << "months 8 and 9 differ";
        } else {
            EXPECT_EQ(fromInfo, days) << year;
        }
    }
}

// Conversion of the telling dates, including a leap month and both ends of the range.
TEST(LunarUtil, SolarToLunar)
{
    struct Case
    {
        int y, m, d;
        LunarDate expected;
    };
    const Case cases[] = {
        { 2024, 2, 10, { 2024, 1, 1, 0 } },
        { 2024, 2, 9, { 2023, 12, 30, 0 } },
        { 2023, 3, 22, { 2023, 2, 1, 1 } },
        { 2023, 4, 19, { 2023, 2, 29, 1 } },
        { 2023, 4, 20, { 2023, 3, 1, 0 } },
        { 2024, 9, 17, { 2024, 8, 15, 0 } },
        { 1888, 2, 12, { 1888, 1, 1, 0 } },
        { 2111, 12, 31, { 2111, 12, 1, 0 } },
        { 2025, 8, 22, { 2025, 6, 29, 1 } },
        { 2025, 8, 23, { 2025, 7, 1, 0 } },
        { 2000, 2, 5, { 2000, 1, 1, 0 } },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LunarUtil::solarToLunar(c.y, c.m, c.d), c.expected) << c.y << '-' << c.m << '-' << c.d;
    }
}

// Outside the tables, and for impossible dates, the answer is "no lunar date", never a read past
// the arrays.
TEST(LunarUtil, OutsideTheTablesThereIsNoLunarDate)
{
    for (const auto &[y, m, d] :
        std::initializer_list<std::array<int, 3>> { { 1888, 2, 11 }, { 1888, 1, 1 }, { 1800, 6, 1 },
            { 2112, 1, 1 }, { 9999, 12, 31 }, { 2024, 2, 30 }, { 2024, 13, 1 }, { 0, 0, 0 } }) {
        EXPECT_FALSE(LunarUtil::solarToLunar(y, m, d).isValid()) << y << '-' << m << '-' << d;
    }
    EXPECT_EQ(LunarUtil::dayLabel(1888, 2, 11).text, QString());
    EXPECT_EQ(LunarUtil::daysInLunarMonth(1899, 0), 0);
    EXPECT_EQ(LunarUtil::daysInLunarMonth(2100, 0), 0);
    EXPECT_EQ(LunarUtil::getTraditionFestival(2100, 12, 29, 0), QString());
    EXPECT_EQ(LunarUtil::getTraditionFestival(2099, 12, LunarUtil::daysInLunarMonth(2099, 0), 0),
        QStringLiteral("除夕"));
}

// Names of lunar days and months, with "闰" for a leap month.
TEST(LunarUtil, ChineseNames)
{
    EXPECT_EQ(LunarUtil::numToChinese(2, 1, 1), QStringLiteral("闰二月"));
    EXPECT_EQ(LunarUtil::numToChinese(11, 1, 0), QStringLiteral("冬月"));
    EXPECT_EQ(LunarUtil::numToChinese(12, 23, 0), QStringLiteral("廿三"));
    EXPECT_EQ(LunarUtil::numToChinese(8, 10, 0), QStringLiteral("初十"));
    EXPECT_EQ(LunarUtil::numToChinese(8, 30, 0), QStringLiteral("三十"));
    EXPECT_EQ(LunarUtil::numToChineseMonth(12, 0), QStringLiteral("腊月"));
    EXPECT_EQ(LunarUtil::getString(3, 8), QStringLiteral("0308"));
    EXPECT_EQ(LunarUtil::dateToString(812, 11, 25), QStringLiteral("8121125"));
}

// A day cell shows a solar term first, then a Gregorian, traditional or weekday-rule festival,
// else the lunar day's name.
TEST(LunarUtil, DayLabels)
{
    struct Case
    {
        int y, m, d;
        const char *text;
        bool festival;
    };
    const Case cases[] = {
        { 2024, 2, 10, "春节", true },
        { 2024, 2, 9, "除夕", true },
        { 2023, 3, 22, "闰二月", false },
        { 2024, 9, 17, "中秋", true },
        { 2024, 10, 1, "国庆节", true },
        { 2024, 5, 12, "母亲节", true },
        { 2024, 6, 16, "父亲节", true },
        { 2024, 11, 28, "感恩节", true },
        { 2023, 11, 23, "感恩节", true },
        { 2024, 3, 1, "廿一", false },
        { 2024, 2, 24, "元宵", true },
        { 2024, 12, 24, "平安夜", true },
        // Two names on one day: a term beats a traditional or weekday-rule festival, and a
        // Gregorian festival beats a traditional one.
        { 2019, 2, 4, "立春", true },
        { 2020, 6, 21, "夏至", true },
        { 2020, 10, 1, "国庆节", true },
    };
    for (const Case &c : cases) {
        const auto label = LunarUtil::dayLabel(c.y, c.m, c.d);
        EXPECT_EQ(label.text, QString::fromUtf8(c.text)) << c.y << '-' << c.m << '-' << c.d;
        EXPECT_EQ(label.isFestival, c.festival) << c.y << '-' << c.m << '-' << c.d;
    }
}

// Weekday-rule festivals for years whose months start on each weekday.
TEST(LunarUtil, SpecialFestivalsByWeekdayRule)
{
    EXPECT_EQ(LunarUtil::getSpecialFestivals(2024),
        (QStringList { "20240512母亲节", "20240616父亲节", "20241128感恩节" }));
    // May 2022 and June 2025 begin on a Sunday; November 2024 on a Friday, 2025 on a Saturday.
    EXPECT_EQ(LunarUtil::getSpecialFestival(2022, 5, 8), QStringLiteral("母亲节"));
    EXPECT_EQ(LunarUtil::getSpecialFestival(2025, 6, 15), QStringLiteral("父亲节"));
    EXPECT_EQ(LunarUtil::getSpecialFestival(2025, 11, 27), QStringLiteral("感恩节"));
    EXPECT_EQ(LunarUtil::getSpecialFestival(2025, 11, 28), QString());
}
