#include "CalendarFixture.h"

#include "core/calendar/ChineseHolidayNotifier.h"
#include "core/calendar/FestivalUtil.h"
#include "core/calendar/RepeatRuleFormatError.h"
#include "core/model/Todo.h"

using namespace tarnwick;

namespace {

class RepeatEngineTest : public test::CalendarFixture
{
protected:
    static Todo task(QDate date, qint64 repeatMode)
    {
        Todo t;
        t.dateYear = date.year();
        t.dateMonth = date.month();
        t.dateDay = date.day();
        t.repeatMode = repeatMode;
        return t;
    }
    static std::optional<QDate> next(const Todo &t, bool ignorePeriod = false)
    {
        return FestivalUtil::getNextRepeatDate(t, QDate(t.dateYear, t.dateMonth, t.dateDay), ignorePeriod);
    }
    static void setMarks(QSet<int> holidays, QSet<int> workdays)
    {
        globalProviderContainer()
            .read(chineseHolidayProvider)
            .set({ std::move(holidays), std::move(workdays) });
    }
};

} // namespace

// Daily repeats: every day, every third day from the anchor, weekends skipped unless a Saturday
// is an adjusted working day and working days are included; period alignment can be switched off.
TEST_F(RepeatEngineTest, Daily)
{
    Todo t = task({ 2024, 3, 8 }, 1);
    EXPECT_EQ(next(t), QDate(2024, 3, 9));
    t.repeatPeriod = 3;
    EXPECT_EQ(next(t), QDate(2024, 3, 11));
    EXPECT_EQ(FestivalUtil::getNextRepeatDate(t, QDate(2024, 3, 7), false), QDate(2024, 3, 10));
    t.repeatPeriod = 7;
    EXPECT_EQ(next(t, true), QDate(2024, 3, 9));

    t.repeatPeriod = 1;
    t.isJumpWeekends = 1; // 2024-03-08 is a Friday
    EXPECT_EQ(next(t), QDate(2024, 3, 11));
    setMarks({}, { 20240309 });
    t.workMode = 1;
    EXPECT_EQ(next(t), QDate(2024, 3, 9));
    t.workMode = 2;
    t.isJumpWeekends = 0;
    EXPECT_EQ(next(t), QDate(2024, 3, 10));
}

// Weekly repeats by weekday list, with empty and "[]" lists, and two-weekly alignment by the
// week-start setting.
TEST_F(RepeatEngineTest, Weekly)
{
    Todo t = task({ 2024, 3, 4 }, 2); // Monday
    t.selectedWeeks = "[1]";
    EXPECT_EQ(next(t), QDate(2024, 3, 11));
    t.selectedWeeks = "[3,5]";
    EXPECT_EQ(next(t), QDate(2024, 3, 6));
    t.selectedWeeks = R"(["1"])"; // text elements never match
    EXPECT_EQ(next(t), std::nullopt);
    t.selectedWeeks = "[]";
    EXPECT_EQ(next(t), std::nullopt);
    t.selectedWeeks = "";
    EXPECT_EQ(next(t), std::nullopt);

    Todo fortnightly = task({ 2024, 3, 10 }, 2); // Sunday
    fortnightly.repeatPeriod = 2;
    fortnightly.selectedWeeks = "[1,7]";
    setWeekStart(1);
    EXPECT_EQ(next(fortnightly), QDate(2024, 3, 18));
    setWeekStart(0);
    EXPECT_EQ(next(fortnightly), QDate(2024, 3, 11));
}

// Monthly repeats: 32 stands for the last day of the month; a 31st skips short months; periods
// count calendar months from the anchor.
TEST_F(RepeatEngineTest, Monthly)
{
    Todo t = task({ 2024, 1, 31 }, 3);
    t.selectedMonths = "[32]";
    EXPECT_EQ(next(t), QDate(2024, 2, 29));
    t.selectedMonths = "[31]";
    EXPECT_EQ(next(t), QDate(2024, 3, 31));
    t = task({ 2024, 1, 15 }, 3);
    t.selectedMonths = "[15]";
    t.repeatPeriod = 2;
    EXPECT_EQ(next(t), QDate(2024, 3, 15));
}

// Yearly repeats by Gregorian or lunar date; 29 February waits for a leap year; both a month and
// its leap month match a lunar date; an incomplete lunar date yields nothing.
TEST_F(RepeatEngineTest, Yearly)
{
    Todo t = task({ 2024, 2, 29 }, 4);
    t.selectedYearsMonth = 2;
    t.selectedYearsDay = 29;
    EXPECT_EQ(next(t), QDate(2028, 2, 29));
    t.repeatPeriod = 3;
    // 2027, 2030 and 2033 have no 29 February, and 2036 lies beyond the ten-year reach.
    EXPECT_EQ(next(t), std::nullopt);
    t.repeatPeriod = 4;
    EXPECT_EQ(next(t), QDate(2028, 2, 29));

    Todo lunar = task({ 2024, 9, 17 }, 4); // lunar 8/15
    lunar.lunarMode = 1;
    lunar.selectedYearsMonthLunar = 8;
    lunar.selectedYearsDayLunar = 15;
    EXPECT_EQ(next(lunar), QDate(2025, 10, 6));
    Todo leap = task({ 2025, 7, 4 }, 4); // lunar 6/10; 2025 has a leap sixth month
    leap.lunarMode = 1;
    leap.selectedYearsMonthLunar = 6;
    leap.selectedYearsDayLunar = 10;
    EXPECT_EQ(next(leap), QDate(2025, 8, 3));
    leap.selectedYearsDayLunar = 0;
    EXPECT_EQ(next(leap), std::nullopt);

    // Past the end of the lunar tables the scan finds nothing instead of reading beyond them.
    Todo late = task({ 2111, 6, 1 }, 4);
    late.lunarMode = 1;
    late.selectedYearsMonthLunar = 12;
    late.selectedYearsDayLunar = 1;
    EXPECT_EQ(next(late), QDate(2111, 12, 31));
    late.dateMonth = 12;
    late.dateDay = 31;
    EXPECT_EQ(next(late), std::nullopt);
}

// The series ends after its count of occurrences or after its end date (inclusive).
TEST_F(RepeatEngineTest, EndRules)
{
    Todo t = task({ 2024, 3, 8 }, 1);
    t.endMode = 1;
    t.endCount = 3;
    t.number = 3;
    EXPECT_EQ(next(t), std::nullopt);
    t.number = 2;
    EXPECT_EQ(next(t), QDate(2024, 3, 9));

    Todo weekly = task({ 2024, 3, 4 }, 2);
    weekly.selectedWeeks = "[1]";
    weekly.endMode = 2;
    weekly.endDateYear = 2024;
    weekly.endDateMonth = 3;
    weekly.endDateDay = 11;
    EXPECT_EQ(next(weekly), QDate(2024, 3, 11));
    weekly.endDateDay = 10;
    EXPECT_EQ(next(weekly), std::nullopt);
}

// Statutory holidays can be occurrences whatever the pattern, or never occurrences.
TEST_F(RepeatEngineTest, HolidayRules)
{
    setMarks({ 20240306, 20240311 }, {});
    Todo t = task({ 2024, 3, 4 }, 2);
    t.selectedWeeks = "[1]";
    t.festivalMode = 1;
    EXPECT_EQ(next(t), QDate(2024, 3, 6));
    t.festivalMode = 2;
    EXPECT_EQ(next(t), QDate(2024, 3, 18));
}

// Spaced repetition adds the gap of the occurrence number to the task's own date; an earlier
// holiday wins when holidays are occurrences.
TEST_F(RepeatEngineTest, SpacedRepetition)
{
    Todo t = task({ 2024, 1, 1 }, 5);
    t.number = 4;
    setMarks({ 20240109 }, {});
    EXPECT_EQ(next(t), QDate(2024, 1, 9));
    setMarks({ 20240102 }, {});
    t.festivalMode = 1;
    EXPECT_EQ(next(t), QDate(2024, 1, 2));

    const QDate start(2024, 1, 1);
    QList<qint64> days;
    QDate d = start;
    for (qint64 number = 1; number <= 7; ++number) {
        days.append(start.daysTo(d));
        d = FestivalUtil::getAiBinHaoSiDay(d, number);
    }
    EXPECT_EQ(days, (QList<qint64> { 0, 1, 3, 6, 14, 29, 44 }));
    EXPECT_EQ(FestivalUtil::getAiBinHaoSiDay(start, 0), QDate(2024, 1, 16));
}

// A weekday or month-day list that is not a JSON array fails the call; other modes, and tasks
// without a date, have no next date.
TEST_F(RepeatEngineTest, MalformedListsAndModesWithoutPattern)
{
    Todo t = task({ 2024, 3, 4 }, 2);
    t.selectedWeeks = "1,3";
    EXPECT_THROW(next(t), RepeatRuleFormatError);
    t = task({ 2024, 3, 4 }, 3);
    t.selectedMonths = R"({"day":1})";
    EXPECT_THROW(next(t), RepeatRuleFormatError);

    EXPECT_EQ(next(task({ 2024, 3, 4 }, 0)), std::nullopt);
    EXPECT_EQ(next(task({ 2024, 3, 4 }, 9)), std::nullopt);
    Todo undated = task({ 2024, 3, 4 }, 1);
    undated.dateYear = 0;
    EXPECT_EQ(FestivalUtil::getNextRepeatDate(undated, QDate(2024, 3, 4), false), std::nullopt);
}

// The number of occurrences a calendar view expands, by mode.
TEST_F(RepeatEngineTest, MaxShownRepeat)
{
    Todo t;
    const std::pair<qint64, qint64> plain[] = { { 1, 366 }, { 4, 15 }, { 5, 24 }, { 0, 1 }, { 7, 1 } };
    for (const auto &[mode, shown] : plain) {
        t.repeatMode = mode;
        EXPECT_EQ(FestivalUtil::getMaxShownRepeat(t), shown) << mode;
    }
    t.repeatMode = 2;
    t.selectedWeeks = "[1,3,5]";
    EXPECT_EQ(FestivalUtil::getMaxShownRepeat(t), 156);
    t.selectedWeeks = "";
    EXPECT_EQ(FestivalUtil::getMaxShownRepeat(t), 0);
    t.repeatMode = 3;
    t.selectedMonths = "[1,15,32]";
    EXPECT_EQ(FestivalUtil::getMaxShownRepeat(t), 36);
}
