// The single-date and date-range dialogs: the week start, picking closes first and then hands the
// date on, periods picked in views without navigation, and what OK hands on in every case.
#include "ToolkitTestSupport.h"

#include "ui/toolkit/DialogCellWidget.h"
#include "ui/toolkit/DialogUtil.h"

#include "core/base/SpUtil.h"

using namespace tarnwick;

namespace {

class DateDialogTest : public test::ToolkitFixture
{
protected:
    DateRangePicker *picker() { return find<DateRangePicker>("datePicker"); }
    void tap(const QDate &date)
    {
        ASSERT_NE(picker(), nullptr);
        click(picker()->cellFor(date));
    }
    void press(const char *button) { click(find<QWidget>(button)); }
};

} // namespace

// The caller's first weekday wins; otherwise the schedule setting: 0 Sunday, anything else Monday.
TEST_F(DateDialogTest, FirstDayOfWeek)
{
    EXPECT_EQ(dateDialogFirstDayOfWeek(std::nullopt, 0), 7);
    EXPECT_EQ(dateDialogFirstDayOfWeek(std::nullopt, 1), 1);
    EXPECT_EQ(dateDialogFirstDayOfWeek(std::nullopt, 5), 1);
    EXPECT_EQ(dateDialogFirstDayOfWeek(3, 0), 3);

    QCoro::waitFor(SpUtil::putInt(QStringLiteral("week_start_from"), 1));
    DialogUtil::showDateSelectDialog(window, true, DateRangePickerView::month, {});
    settle();
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(picker()->options().firstDayOfWeek, 1);
}

// A tap on a day closes the dialog, then hands the day on; a press outside hands nothing.
TEST_F(DateDialogTest, SingleDatePickCloses)
{
    QList<QDate> picked;
    bool closedBeforeCallback = false;
    DateSelectDialogOptions o;
    o.selectDateTime = QDate(2025, 3, 12);
    DialogUtil::showDateSelectDialog(
        window, true, DateRangePickerView::month,
        [&](const QDate &d) {
            closedBeforeCallback = host()->layers().isEmpty();
            picked.append(d);
        },
        o);
    settle();
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(picker()->selectedDate(), QDate(2025, 3, 12));
    EXPECT_EQ(picker()->headerText(), QStringLiteral("2025年3月"));
    tap(QDate(2025, 3, 20));
    EXPECT_EQ(picked, QList<QDate> { QDate(2025, 3, 20) });
    EXPECT_TRUE(closedBeforeCallback);
    EXPECT_EQ(top(), nullptr);

    DialogUtil::showDateSelectDialog(
        window, true, DateRangePickerView::month, [&](const QDate &d) { picked.append(d); });
    settle();
    pressOutside();
    EXPECT_EQ(top(), nullptr);
    EXPECT_EQ(picked.size(), 1);
}

// A year view without navigation picks a month (its first day); the header stays put.
TEST_F(DateDialogTest, MonthPickedInTheYearView)
{
    QList<QDate> picked;
    DialogUtil::showDateSelectDialog(
        window, false, DateRangePickerView::year, [&](const QDate &d) { picked.append(d); });
    settle();
    EXPECT_EQ(picker()->headerText(), QStringLiteral("2025年"));
    picker()->goUp();
    EXPECT_EQ(picker()->controller()->view(), DateRangePickerView::year);
    tap(QDate(2025, 7, 1));
    EXPECT_EQ(picked, QList<QDate> { QDate(2025, 7, 1) });
}

// OK hands on the range picked last (a single tap: no end); without a pick, no selection, also
// when the dialog opened with a range. Cancel calls nothing.
TEST_F(DateDialogTest, RangeDialogResults)
{
    QList<std::optional<DateRangeSelection>> results;
    const auto record = [&](std::optional<DateRangeSelection> r) { results.append(r); };

    DialogUtil::showDateRangeSelectDialog(window, QDate(2025, 3, 3), QDate(2025, 3, 7), record);
    settle();
    press("dialogOk");
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.last(), std::nullopt);

    DialogUtil::showDateRangeSelectDialog(window, QDate(2025, 3, 3), QDate(2025, 3, 7), record);
    settle();
    tap(QDate(2025, 3, 18));
    press("dialogOk");
    EXPECT_EQ(results.last(), (DateRangeSelection { QDate(2025, 3, 18), QDate() }));

    DialogUtil::showDateRangeSelectDialog(window, QDate(), QDate(), record);
    settle();
    tap(QDate(2025, 3, 18));
    tap(QDate(2025, 3, 11));
    press("dialogOk");
    EXPECT_EQ(results.last(), (DateRangeSelection { QDate(2025, 3, 11), QDate(2025, 3, 18) }));

    DialogUtil::showDateRangeSelectDialog(window, QDate(), QDate(), record);
    settle();
    press("dialogOk");
    EXPECT_EQ(results.last(), std::nullopt);

    DialogUtil::showDateRangeSelectDialog(window, QDate(2025, 3, 3), QDate(2025, 3, 7), record);
    settle();
    tap(QDate(2025, 3, 20));
    press("dialogCancel");
    EXPECT_EQ(results.size(), 4);
    EXPECT_EQ(top(), nullptr);
}

// Both dialogs reach 1970-01-01 … 2038-01-01 and nothing beyond: the arrows stop at the edge
// pages and the days of January 2038 after its first cannot be picked.
TEST_F(DateDialogTest, DialogsReach1970To2038)
{
    QList<QDate> picked;
    QList<std::optional<DateRangeSelection>> ranges;
    struct Case
    {
        QDate shown;
        QDate beyond;
        QDate edge;
        int away;
    };
    const QList<Case> cases { { QDate(1970, 1, 5), QDate(), QDate(1970, 1, 1), -1 },
        { QDate(2038, 1, 1), QDate(2038, 1, 2), QDate(2038, 1, 1), 1 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toString(Qt::ISODate).toStdString());
        DateSelectDialogOptions o;
        o.displayDateTime = c.shown;
        DialogUtil::showDateSelectDialog(
            window, true, DateRangePickerView::month, [&](const QDate &d) { picked.append(d); }, o);
        settle();
        ASSERT_NE(picker(), nullptr);
        EXPECT_FALSE(picker()->canGoToPage(c.away));
        if (c.beyond.isValid()) {
            tap(c.beyond);
            EXPECT_TRUE(picked.isEmpty());
        }
        tap(c.edge);
        EXPECT_EQ(picked, QList<QDate> { c.edge });
        picked.clear();

        DialogUtil::showDateRangeSelectDialog(
            window, c.shown, c.shown, [&](std::optional<DateRangeSelection> r) { ranges.append(r); });
        settle();
        EXPECT_FALSE(picker()->canGoToPage(c.away));
        if (c.beyond.isValid()) {
            tap(c.beyond);
        }
        press("dialogOk");
        ASSERT_FALSE(ranges.isEmpty());
        EXPECT_EQ(ranges.last(), std::nullopt) << "a day beyond the edge is no pick";
    }
}
