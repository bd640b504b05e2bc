#include "core/calendar/SolarTermUtil.h"

#include <gtest/gtest.h>

using namespace tarnwick;

// The 24 terms of 2024 in list order: February-March, March-December, then January.
TEST(SolarTermUtil, TermsOf2024)
{
    const QStringList expected = {
        "20240204立春",
        "20240219雨水",
        "20240305惊蛰",
        "20240320春分",
        "20240404清明",
        "20240419谷雨",
        "20240505立夏",
        "20240520小满",
        "20240605芒种",
        "20240621夏至",
        "20240706小暑",
        "20240722大暑",
        "20240807立秋",
        "20240822处暑",
        "20240907白露",
        "20240922秋分",
        "20241008寒露",
        "20241023霜降",
        "20241107立冬",
        "20241122小雪",
        "20241206大雪",
        "20241221冬至",
        "20240106小寒",
        "20240120大寒",
    };
    EXPECT_EQ(SolarTermUtil::getSolarTerms(2024), expected);
}

// 2025 begins with 立春 on 3 February and ends with 小寒 and 大寒 of January; 春分 is 20 March.
TEST(SolarTermUtil, TermsOf2025)
{
    const QStringList terms = SolarTermUtil::getSolarTerms(2025);
    ASSERT_EQ(terms.size(), 24);
    EXPECT_EQ(terms.first(), QStringLiteral("20250203立春"));
    EXPECT_EQ(terms.at(3), QStringLiteral("20250320春分"));
    EXPECT_EQ(terms.at(22), QStringLiteral("20250105小寒"));
    EXPECT_EQ(terms.at(23), QStringLiteral("20250120大寒"));
}

// The 2024 vernal equinox falls at 11:06 Beijing time.
TEST(SolarTermUtil, VernalEquinox2024Minute)
{
    const SolarTermUtil::Time t = SolarTermUtil::termTime(2024, 0);
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 20);
    EXPECT_EQ(t.hour, 11);
    EXPECT_EQ(t.minute, 6);
}

// Date parts below 10 get a leading zero; the year is written as it is.
TEST(SolarTermUtil, TimeFormatting)
{
    EXPECT_EQ(SolarTermUtil::Time::doubleToString(7.9), QStringLiteral("07"));
    EXPECT_EQ(SolarTermUtil::Time::doubleToString(12), QStringLiteral("12"));
    EXPECT_EQ((SolarTermUtil::Time { 812, 3, 5 }).toString(), QStringLiteral("8120305"));
}
