#include "core/entry/RepeatRuleEditor.h"
#include "core/entry/RepeatSummary.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {
TodoRepeatDto ruleOf(qint64 mode, qint64 period = 1)
{
    TodoRepeatDto r;
    r.repeatMode = mode;
    r.repeatPeriod = period;
    return r;
}
} // namespace

// The one-line summary of each mode: the period only when not 1, weekdays Monday first and Sunday
// last, 末 for the last day of the month, lunar yearly dates by their names; odd stored days are
// left out rather than shown.
TEST(RepeatSummaryTest, Summaries)
{
    struct Case
    {
        TodoRepeatDto rule;
        const char *text;
    };
    auto weekly = [](QList<qint64> days, qint64 period = 1) {
        TodoRepeatDto r = ruleOf(2, period);
        r.selectedWeeks = days;
        return r;
    };
    auto monthly = [](QList<qint64> days, qint64 period = 1) {
        TodoRepeatDto r = ruleOf(3, period);
        r.selectedMonths = days;
        return r;
    };
    auto yearly = [](qint64 lunar, qint64 m, qint64 d, qint64 lm, qint64 ld, qint64 period = 1) {
        TodoRepeatDto r = ruleOf(4, period);
        r.lunarMode = lunar;
        r.selectedYearsMonth = m;
        r.selectedYearsDay = d;
        r.selectedYearsMonthLunar = lm;
        r.selectedYearsDayLunar = ld;
        return r;
    };
    const Case cases[] = {
        { ruleOf(0), "不重复" },
        { ruleOf(1), "每天" },
        { ruleOf(1, 3), "每3天" },
        { ruleOf(1, 0), "每天" },
        { weekly({ 7, 1, 3 }), "每周（一、三、日）" },
        { weekly({ 6, 7, 5 }, 2), "每2周（五、六、日）" },
        { weekly({}), "每周（）" },
        { weekly({ 9, 1, 1, 0 }), "每周（一）" },
        { monthly({ 32, 15 }, 2), "每2月（15、末）" },
        { monthly({ 1, 31 }), "每月（1、31）" },
        { yearly(1, 9, 17, 8, 15), "每年八月十五" },
        { yearly(1, 2, 10, 1, 1), "每年正月初一" },
        { yearly(1, 1, 20, 12, 30, 2), "每2年腊月三十" },
        { yearly(0, 2, 10, 1, 1), "每年2月10日" },
        { yearly(0, 0, 0, 0, 0), "每年" },
        { ruleOf(5, 7), "艾宾浩斯记忆法" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RepeatSummary::text(c.rule), QString::fromUtf8(c.text)) << c.text;
    }
    EXPECT_EQ(RepeatSummary::yearlyDate(yearly(0, 0, 0, 0, 0)), QStringLiteral("未选择"));
    EXPECT_EQ(RepeatSummary::yearlyDate(yearly(1, 2, 10, 0, 0)), QStringLiteral("未选择"));
    TodoRepeatDto ending = ruleOf(1);
    EXPECT_EQ(RepeatSummary::endDate(ending), QStringLiteral("未选择"));
    ending.endDateYear = 2025;
    ending.endDateMonth = 3;
    ending.endDateDay = 9;
    EXPECT_EQ(RepeatSummary::endDate(ending), QStringLiteral("2025年3月9日"));
}

// Each control changes only its own field: switching modes keeps the other modes' days, a yearly
// pick keeps the Gregorian and the lunar date together, the list positions map to counts and
// periods, and the occurrence number passes through untouched.
TEST(RepeatSummaryTest, EditorControls)
{
    TodoRepeatDto input = ruleOf(2);
    input.selectedWeeks = { 1, 2, 3, 4, 5 };
    input.number = 4;
    RepeatRuleEditor editor(input);
    editor.toggleWeekday(3);
    editor.toggleWeekday(7);
    editor.setRepeatMode(3);
    EXPECT_FALSE(editor.toggleMonthDay(15));
    EXPECT_TRUE(editor.toggleMonthDay(32));
    EXPECT_FALSE(editor.toggleMonthDay(32));
    editor.setRepeatMode(2);
    EXPECT_EQ(editor.rule().selectedWeeks, (QList<qint64> { 1, 2, 4, 5, 7 }));
    EXPECT_EQ(editor.rule().selectedMonths, QList<qint64> { 15 });
    EXPECT_EQ(RepeatSummary::text(editor.rule()), QStringLiteral("每周（一、二、四、五、日）"));

    editor.setRepeatMode(4);
    editor.setYearlyDate(QDate(2024, 2, 10));
    EXPECT_EQ(editor.rule().selectedYearsMonth, 2);
    EXPECT_EQ(editor.rule().selectedYearsDay, 10);
    EXPECT_EQ(editor.rule().selectedYearsMonthLunar, 1);
    EXPECT_EQ(editor.rule().selectedYearsDayLunar, 1);
    EXPECT_EQ(RepeatSummary::yearlyDate(editor.rule()), QStringLiteral("2月10日"));
    editor.setLunarMode(1);
    EXPECT_EQ(RepeatSummary::yearlyDate(editor.rule()), QStringLiteral("正月初一"));

    EXPECT_EQ(RepeatRuleEditor::countTexts().size(), 98);
    EXPECT_EQ(RepeatRuleEditor::countTexts().first(), QStringLiteral("重复2次"));
    EXPECT_EQ(RepeatRuleEditor::countTexts().last(), QStringLiteral("重复99次"));
    editor.chooseEndCount(97);
    EXPECT_EQ(editor.rule().endCount, 99);
    editor.chooseEndCount(0);
    EXPECT_EQ(editor.rule().endCount, 2);
    const QStringList weeks = RepeatRuleEditor::periodTexts(2);
    EXPECT_EQ(weeks.size(), 99);
    EXPECT_EQ(weeks.first(), QStringLiteral("每1周"));
    EXPECT_EQ(RepeatRuleEditor::periodTexts(4).last(), QStringLiteral("每99年"));
    editor.choosePeriod(2);
    EXPECT_EQ(editor.rule().repeatPeriod, 3);
    editor.setEndDate(QDate(2026, 1, 31));
    EXPECT_EQ(editor.endDatePickerStart(), QDate(2026, 1, 31));
    EXPECT_EQ(editor.rule().number, 4);

    // A yearly 29 February opens the picker at no date in a year without one.
    editor.setYearlyDate(QDate(2024, 2, 29));
    EXPECT_EQ(editor.yearlyPickerStart(QDate(2024, 6, 1)), QDate(2024, 2, 29));
    EXPECT_EQ(editor.yearlyPickerStart(QDate(2025, 6, 1)), std::nullopt);
    EXPECT_EQ(RepeatRuleEditor(ruleOf(4)).yearlyPickerStart(QDate(2025, 6, 1)), std::nullopt);
}

// "不重复" covers the end, holiday, make-up-day and period rows; spaced repetition covers only the
// period row.
TEST(RepeatSummaryTest, CoveredRows)
{
    using Row = RepeatRuleEditor::Row;
    for (qint64 mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        for (Row row : { Row::duration, Row::festival, Row::work }) {
            EXPECT_EQ(RepeatRuleEditor::rowEnabled(row, mode), mode != 0);
        }
        EXPECT_EQ(RepeatRuleEditor::rowEnabled(Row::period, mode), mode >= 1 && mode <= 4);
    }
}

// A weekly or monthly rule with no day to repeat on is saved as no repeat, so it never reaches the
// next-date search; the chosen lists and every other rule stay as they are.
TEST(RepeatSummaryTest, EmptyDayListsAreNotSavedAsRepeats)
{
    struct Case
    {
        qint64 mode;
        QList<qint64> weeks, months;
        qint64 savedMode;
    };
    const Case cases[] = {
        { 2, {}, { 5 }, 0 },
        { 2, { 0, 8 }, {}, 0 },
        { 2, { 7 }, {}, 2 },
        { 3, { 1 }, {}, 0 },
        { 3, {}, { 33, 0 }, 0 },
        { 3, {}, { 32 }, 3 },
        { 1, {}, {}, 1 },
        { 5, {}, {}, 5 },
        { 0, {}, {}, 0 },
    };
    for (const Case &c : cases) {
        TodoRepeatDto rule = ruleOf(c.mode);
        rule.selectedWeeks = c.weeks;
        rule.selectedMonths = c.months;
        const TodoRepeatDto saved = RepeatRuleEditor::forSaving(rule);
        EXPECT_EQ(saved.repeatMode, c.savedMode) << c.mode;
        EXPECT_EQ(saved.selectedWeeks, c.weeks);
        EXPECT_EQ(saved.selectedMonths, c.months);
    }
}
