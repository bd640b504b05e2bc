#include "core/focus/StatisticsChartModel.h"
#include "core/focus/StatisticsPalette.h"
#include "core/focus/StatisticsSettingPageState.h"
#include "core/shell/PaintColors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace tarnwick;

namespace {

StatisticsDataEntity replyWith(QList<qint64> month, QList<qint64> year)
{
    StatisticsDataEntity reply;
    reply.monthLengthList = std::move(month);
    reply.yearLengthList = std::move(year);
    return reply;
}

QList<StatisticsDataTimeLengthDistributeList> distribution(const QList<qint64> &lengths)
{
    QList<StatisticsDataTimeLengthDistributeList> items;
    for (qint64 length : lengths) {
        items.append({ QStringLiteral("项%1").arg(length), length });
    }
    return items;
}

} // namespace

// Opening on 5 March 2026: today, the range from 26 February, this month and this year, and the
// labels the cards show for them.
TEST(StatisticsStateTest, OpensOnTodayWithItsLabels)
{
    const QDateTime now(QDate(2026, 3, 5), QTime(10, 0));
    const auto s = StatisticsSettingPageState::initial(now, 7);
    const QDate today = now.date();
    EXPECT_EQ(s.day(), today);
    EXPECT_EQ(s.rangeFrom(), QDate(2026, 2, 26));
    EXPECT_EQ(s.rangeTo(), today);
    EXPECT_EQ(StatisticsSettingPageState::getDayFocusName(s.day(), today), QStringLiteral("今天"));
    EXPECT_EQ(StatisticsSettingPageState::getTypeLengthName(s.rangeFrom(), s.rangeTo(), today),
        QStringLiteral("02-26 ~ 今天"));
    EXPECT_EQ(StatisticsSettingPageState::getMonthFocusName(
                  s.monthTimeDistributeYear, s.monthTimeDistributeMonth, today),
        QStringLiteral("本月"));
    EXPECT_EQ(StatisticsSettingPageState::getYearFocusName(s.yearTimeDistributeYear, today),
        QStringLiteral("今年"));
    EXPECT_EQ(s.colorStart, 7);
    EXPECT_EQ(s.timeLengthDistributeType, 0);
    EXPECT_EQ(s.hourMaxY, 0);
    EXPECT_FALSE(s.statisticsData.has_value());
}

// Each label maker, for today, this year, and other years.
TEST(StatisticsStateTest, LabelMakers)
{
    const QDate today(2026, 1, 1);
    const struct
    {
        QDate from;
        QDate to;
        const char *day;
        const char *range;
    } days[] = {
        { today, today, "今天", "今天" },
        { QDate(2025, 12, 31), QDate(2025, 12, 31), "2025-12-31", "2025-12-31" },
        { QDate(2026, 3, 9), QDate(2026, 3, 9), "03-09", "03-09" },
        { QDate(2025, 12, 25), today, "2025-12-25", "2025-12-25 ~ 今天" },
    };
    for (const auto &c : days) {
        EXPECT_EQ(StatisticsSettingPageState::getDayFocusName(c.from, today), QString::fromUtf8(c.day));
        EXPECT_EQ(
            StatisticsSettingPageState::getTypeLengthName(c.from, c.to, today), QString::fromUtf8(c.range));
    }
    const struct
    {
        qint64 year;
        qint64 month;
        const char *label;
    } months[]
        = { { 2026, 1, "本月" }, { 2026, 11, "11月" }, { 2025, 12, "2025年12月" }, { 2027, 1, "2027年1月" } };
    for (const auto &c : months) {
        EXPECT_EQ(StatisticsSettingPageState::getMonthFocusName(c.year, c.month, today),
            QString::fromUtf8(c.label));
    }
    EXPECT_EQ(StatisticsSettingPageState::getYearFocusName(2026, today), QStringLiteral("今年"));
    EXPECT_EQ(StatisticsSettingPageState::getYearFocusName(2025, today), QStringLiteral("2025年"));
}

// The day moves by calendar days across a year; the month wraps across years and refuses any
// step but one; the year moves by its step.
TEST(StatisticsStateTest, PeriodMoves)
{
    auto s = StatisticsSettingPageState::initial(QDateTime(QDate(2026, 1, 1), QTime(0, 30)), 0);
    s.moveFocusTime(-1);
    EXPECT_EQ(s.day(), QDate(2025, 12, 31));
    s.moveFocusTime(1);
    EXPECT_EQ(s.day(), QDate(2026, 1, 1));

    s.moveMonthFocusTime(-1);
    EXPECT_EQ(std::pair(s.monthTimeDistributeYear, s.monthTimeDistributeMonth),
        std::pair(qint64(2025), qint64(12)));
    s.moveMonthFocusTime(1);
    EXPECT_EQ(
        std::pair(s.monthTimeDistributeYear, s.monthTimeDistributeMonth), std::pair(qint64(2026), qint64(1)));
    try {
        s.moveMonthFocusTime(2);
        ADD_FAILURE() << "a step of 2 was taken";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "只能1或-1");
    }
    EXPECT_EQ(s.monthTimeDistributeMonth, 1);

    s.moveYearFocusTime(-1);
    EXPECT_EQ(s.yearTimeDistributeYear, 2025);
}

// The request carries the 13 chosen fields; a one-day range sends the same date twice.
TEST(StatisticsStateTest, QueryCarriesEveryPeriod)
{
    auto s = StatisticsSettingPageState::initial(QDateTime(QDate(2026, 3, 5), QTime(9, 0)), 0);
    s.setRange(QDate(2026, 3, 1), QDate(2026, 3, 1));
    s.timeLengthDistributeType = 2;
    const QJsonObject q = s.queryParams();
    EXPECT_EQ(q.size(), 13);
    const struct
    {
        const char *key;
        qint64 value;
    } fields[] = { { "focusAndThingsYear", 2026 }, { "focusAndThingsMonth", 3 }, { "focusAndThingsDay", 5 },
        { "timeLengthDistributeFromYear", 2026 }, { "timeLengthDistributeFromMonth", 3 },
        { "timeLengthDistributeFromDay", 1 }, { "timeLengthDistributeToYear", 2026 },
        { "timeLengthDistributeToMonth", 3 }, { "timeLengthDistributeToDay", 1 },
        { "monthTimeDistributeYear", 2026 }, { "monthTimeDistributeMonth", 3 },
        { "yearTimeDistributeYear", 2026 }, { "timeLengthDistributeType", 2 } };
    for (const auto &f : fields) {
        EXPECT_EQ(q.value(QLatin1StringView(f.key)).toInteger(-1), f.value) << f.key;
    }
}

// Chart maxima from a reply: month rounded up to 6 h within 6..24 h, year to a day within 1..31
// days.
TEST(StatisticsStateTest, ChartMaxima)
{
    const struct
    {
        QList<qint64> values;
        qint64 month;
        qint64 year;
    } cases[] = {
        { { 0, 0 }, 21600, 86400 },
        { { 30000 }, 43200, 86400 },
        { { 90000, 5 }, 86400, 172800 },
        { { 21600 }, 21600, 86400 },
        { { 9000000 }, 86400, 2678400 },
        { {}, 21600, 86400 },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StatisticsSettingPageState::monthMaxYOf(c.values), c.month);
        EXPECT_EQ(StatisticsSettingPageState::yearMaxYOf(c.values), c.year);
    }
}

// Replies arriving out of order: the reply of an earlier fetch, arriving after a later fetch
// began, is dropped, so the figures always belong to the periods the labels show.
TEST(StatisticsStateTest, OnlyTheLatestFetchIsTaken)
{
    auto s = StatisticsSettingPageState::initial(QDateTime(QDate(2026, 3, 5), QTime(9, 0)), 0);
    const quint64 march = s.beginRequest();
    s.moveMonthFocusTime(-1);
    const quint64 february = s.beginRequest();
    EXPECT_TRUE(s.acceptReply(february, replyWith({ 30000 }, { 1 })));
    EXPECT_FALSE(s.acceptReply(march, replyWith({ 90000 }, { 1 })));
    ASSERT_TRUE(s.statisticsData.has_value());
    EXPECT_EQ(s.statisticsData->monthLengthList, QList<qint64>({ 30000 }));
    EXPECT_EQ(s.monthMaxY, 43200);
    EXPECT_EQ(s.hourMaxY, 3600);
}

// Items of 600, 300, 100 and 5 s: ranked longest first, shares 59.7/29.9/10.0/0.5 %, the 5 s item
// left out of the pie but listed with a 2 % fill; 1 s takes a colour yet no row and no pie title.
TEST(StatisticsChartModelTest, RankedItemsSharesAndFills)
{
    const auto ranked = StatisticsChartModel::rankedItems(distribution({ 5, 300, 600, 1, 100 }), 0);
    ASSERT_EQ(ranked.size(), 5);
    const struct
    {
        qint64 length;
        const char *share;
        bool pie;
        bool list;
        double fill;
    } rows[] = {
        { 600, "59.6%", true, true, 600.0 / 1006 },
        { 300, "29.8%", true, true, 300.0 / 1006 },
        { 100, "9.9%", true, true, 100.0 / 1006 },
        { 5, "0.5%", false, true, 0.02 },
        { 1, "0.1%", false, false, 0.02 },
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ranked[i].focusLength, rows[i].length);
        EXPECT_EQ(ranked[i].position, i);
        EXPECT_EQ(StatisticsChartModel::shareText(ranked[i].share), QString::fromUtf8(rows[i].share)) << i;
        EXPECT_EQ(ranked[i].inPie, rows[i].pie) << i;
        EXPECT_EQ(ranked[i].inList, rows[i].list) << i;
        EXPECT_DOUBLE_EQ(ranked[i].fill, rows[i].fill) << i;
    }
    EXPECT_EQ(ranked[0].pieTitle, QStringLiteral("10m"));
    EXPECT_TRUE(ranked[4].pieTitle.isEmpty());

    const auto four = StatisticsChartModel::rankedItems(distribution({ 600, 300, 100, 5 }), 0);
    QStringList shares;
    for (const auto &r : four) {
        shares << StatisticsChartModel::shareText(r.share);
    }
    EXPECT_EQ(shares, QStringList({ "59.7%", "29.9%", "10.0%", "0.5%" }));
}

// The colour offset wraps: with offset 19 the first item is E4EF7F and the second 3DC69B.
TEST(StatisticsChartModelTest, ColoursFollowRankAndOffset)
{
    const auto ranked = StatisticsChartModel::rankedItems(distribution({ 10, 20 }), 19);
    EXPECT_EQ(ranked[0].color, 0xFFE4EF7Fu);
    EXPECT_EQ(ranked[1].color, 0xFF3DC69Bu);
    EXPECT_EQ(StatisticsPalette::colorAt(-1, 0), 0xFFE4EF7Fu);
}

// A total of 0 gives no pie sections and finite shares and fills, never NaN geometry.
TEST(StatisticsChartModelTest, ZeroTotalHasNoSectionsAndFiniteShares)
{
    for (const auto &item : StatisticsChartModel::rankedItems(distribution({ 0, 0, 0 }), 3)) {
        EXPECT_FALSE(item.inPie);
        EXPECT_FALSE(item.inList);
        EXPECT_TRUE(std::isfinite(item.share));
        EXPECT_DOUBLE_EQ(item.fill, 0.02);
        EXPECT_EQ(StatisticsChartModel::shareText(item.share), QStringLiteral("0.0%"));
    }
}

// Axis labels: minutes on the week chart, half hours kept on the month chart (never 0.5 h shown
// as 1 h), whole hours on the year chart; bottom labels and tool tips.
TEST(StatisticsChartModelTest, AxisLabelsAndToolTips)
{
    QStringList hours, months, years;
    for (int i = 0; i <= 12; ++i) {
        hours << StatisticsChartModel::hourAxisLabel(300.0 * i);
        months << StatisticsChartModel::monthAxisLabel(1800.0 * i);
        years << StatisticsChartModel::yearAxisLabel(7200.0 * i);
    }
    EXPECT_EQ(hours,
        QStringList(
            { "0m", "5m", "10m", "15m", "20m", "25m", "30m", "35m", "40m", "45m", "50m", "55m", "60m" }));
    EXPECT_EQ(months,
        QStringList(
            { "0h", "0.5h", "1h", "1.5h", "2h", "2.5h", "3h", "3.5h", "4h", "4.5h", "5h", "5.5h", "6h" }));
    EXPECT_EQ(years,
        QStringList(
            { "0h", "2h", "4h", "6h", "8h", "10h", "12h", "14h", "16h", "18h", "20h", "22h", "24h" }));
    EXPECT_EQ(StatisticsChartModel::monthAxisLabel(3600.0 * 24 / 12 * 5), QStringLiteral("10h"));

    EXPECT_EQ(StatisticsChartModel::hourBottomLabel(0), QStringLiteral("00:00"));
    EXPECT_EQ(StatisticsChartModel::hourBottomLabel(23), QStringLiteral("23:00"));
    EXPECT_EQ(StatisticsChartModel::monthBottomLabel(1), QStringLiteral("1"));
    EXPECT_EQ(StatisticsChartModel::monthBottomLabel(2), QString());
    EXPECT_EQ(StatisticsChartModel::yearBottomLabel(3), QStringLiteral("3月"));

    EXPECT_EQ(StatisticsChartModel::hourToolTip(9, 1500.7), QStringLiteral("9:00-10:00\n平均专注：25m"));
    EXPECT_EQ(
        StatisticsChartModel::monthToolTip(2026, 3, 5, 3600), QStringLiteral("2026年3月5日\n专注：1h0m"));
    EXPECT_EQ(StatisticsChartModel::yearToolTip(2026, 3, 45), QStringLiteral("2026年3月\n专注：45s"));
}

// Lists of another length than the chart's groups are cut or padded with zeros.
TEST(StatisticsChartModelTest, FittedLists)
{
    EXPECT_EQ(StatisticsChartModel::fitted({ 1, 2 }, 4), QList<qint64>({ 1, 2, 0, 0 }));
    EXPECT_EQ(StatisticsChartModel::fitted({ 1, 2, 3 }, 2), QList<qint64>({ 1, 2 }));
}

// Durations in an item's colour stay readable on a light card, and section labels on pale
// sections turn dark; colours that already read well are kept.
TEST(StatisticsChartModelTest, ReadableInkOnPaleColours)
{
    constexpr Argb lightCard = 0xFFF5F5F5;
    for (Argb color : StatisticsPalette::colors()) {
        const Argb ink = StatisticsChartModel::textColorOn(color, lightCard);
        EXPECT_GE(PaintColors::contrast(ink, lightCard), PaintColors::kTextContrast) << std::hex << color;
        const Argb label = StatisticsChartModel::sectionLabelColor(color);
        EXPECT_GE(PaintColors::contrast(label, color), 3.0) << std::hex << color;
    }
    EXPECT_EQ(StatisticsChartModel::textColorOn(0xFFB34766, 0xFF1A1A1A) == 0xFFB34766,
        PaintColors::contrast(0xFFB34766, 0xFF1A1A1A) >= PaintColors::kTextContrast);
    EXPECT_EQ(StatisticsChartModel::sectionLabelColor(0xFF348996), 0xFFFFFFFFu);
}
