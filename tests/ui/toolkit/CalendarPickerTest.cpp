// The month picker and its cells: picking dates and ranges, moving between views and pages,
// today's circle, and the 休/班 badges once holiday data arrive.
#include "ToolkitTestSupport.h"
#include "CountingHolidayFetcher.h"

#include "common/TestEnvironment.h"

#include "ui/toolkit/CalendarCellWidget.h"
#include "ui/toolkit/MonthCalendarWidget.h"

#include "core/calendar/ChineseHolidayNotifier.h"

#include <QLocale>

using namespace tarnwick;

namespace {

using test::CountingHolidayFetcher;

class CalendarPickerTest : public test::ToolkitFixture
{
protected:
    void SetUp() override
    {
        ToolkitFixture::SetUp();
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        // Today is 2025-03-09 (a Sunday).
    }
    void TearDown() override
    {
        delete calendar;
        HolidayFetcher::install(nullptr);
        QLocale::setDefault(QLocale::c());
        ToolkitFixture::TearDown();
    }
    MonthCalendarWidget *open(const QDate &initial,
        MonthCalendarWidget::SelectionMode mode = MonthCalendarWidget::SelectionMode::single)
    {
        MonthCalendarWidget::Options options;
        options.initialDate = initial;
        options.selectionMode = mode;
        options.onDateSelected = [this](const QDate &d) { dates.append(d); };
        options.onRangeSelected = [this](const QDate &s, const QDate &e) { ranges.append({ s, e }); };
        calendar = new MonthCalendarWidget(std::move(options), window);
        calendar->setGeometry(0, 0, 420, calendar->heightForWidth(420));
        calendar->show();
        settle();
        return calendar;
    }
    DateRangePicker *picker() { return calendar->picker(); }
    CalendarCellWidget *cell(const QDate &date)
    {
        return qobject_cast<CalendarCellWidget *>(picker()->cellFor(date));
    }
    void tap(const QDate &date)
    {
        DatePickerCell *c = picker()->cellFor(date);
        ASSERT_NE(c, nullptr) << date.toString(Qt::ISODate).toStdString() << " is not on the page";
        click(c);
    }

    MonthCalendarWidget *calendar = nullptr;
    QList<QDate> dates;
    QList<std::pair<QDate, QDate>> ranges;
};

} // namespace

// A range is reported on every tap: the first tap as start = end, the second with the earlier
// date first; a third tap starts anew.
TEST_F(CalendarPickerTest, RangeTapsReportStartAndEnd)
{
    open(QDate(), MonthCalendarWidget::SelectionMode::range);
    tap(QDate(2025, 3, 12));
    tap(QDate(2025, 3, 4));
    tap(QDate(2025, 3, 20));
    ASSERT_EQ(ranges.size(), 3);
    EXPECT_EQ(ranges.at(0), std::pair(QDate(2025, 3, 12), QDate(2025, 3, 12)));
    EXPECT_EQ(ranges.at(1), std::pair(QDate(2025, 3, 4), QDate(2025, 3, 12)));
    EXPECT_EQ(ranges.at(2), std::pair(QDate(2025, 3, 20), QDate(2025, 3, 20)));
    EXPECT_EQ(calendar->selectedStart(), QDate(2025, 3, 20));
    EXPECT_EQ(calendar->selectedEnd(), QDate(2025, 3, 20));
    EXPECT_TRUE(dates.isEmpty());
}

// Today's filled circle shows only while today is not the selected day.
TEST_F(CalendarPickerTest, TodayCircleOnlyWhileNotSelected)
{
    open(QDate(2025, 3, 12));
    EXPECT_EQ(picker()->headerText(), QStringLiteral("2025年3月"));
    EXPECT_TRUE(cell(QDate(2025, 3, 9))->dayCell().todayCircle);
    EXPECT_TRUE(cell(QDate(2025, 3, 12))->dayCell().selected);

    tap(QDate(2025, 3, 9));
    EXPECT_EQ(dates, QList<QDate> { QDate(2025, 3, 9) });
    EXPECT_FALSE(cell(QDate(2025, 3, 9))->dayCell().todayCircle);
    EXPECT_TRUE(cell(QDate(2025, 3, 9))->dayCell().selected);
    EXPECT_FALSE(cell(QDate(2025, 3, 12))->dayCell().selected);
}

// The header leads up to the year, decade and century views; a tap on a period leads back down
// to the month it names. The century view selects the decade of the selected date.
TEST_F(CalendarPickerTest, HeaderAndPeriodTapsMoveBetweenViews)
{
    open(QDate(2024, 6, 15));
    const QStringList expected { QStringLiteral("2024年"), QStringLiteral("2020 - 2029"),
        QStringLiteral("2000 - 2099") };
    for (const QString &header : expected) {
        picker()->goUp();
        settle();
        EXPECT_EQ(picker()->headerText(), header);
    }
    EXPECT_EQ(picker()->controller()->view(), DateRangePickerView::century);
    const DatePickerCellContext decade = cell(QDate(2020, 1, 1))->context();
    EXPECT_TRUE(CalendarCellRule::monthPickerPeriodCell(
        decade.view, decade.date, decade.selected, decade.earliest, decade.latest)
                    .selected);

    tap(QDate(2020, 1, 1));
    EXPECT_EQ(picker()->headerText(), QStringLiteral("2020 - 2029"));
    tap(QDate(2023, 1, 1));
    EXPECT_EQ(picker()->headerText(), QStringLiteral("2023年"));
    tap(QDate(2023, 11, 1));
    EXPECT_EQ(picker()->controller()->view(), DateRangePickerView::month);
    EXPECT_EQ(picker()->headerText(), QStringLiteral("2023年11月"));
    EXPECT_TRUE(dates.isEmpty()) << "moving between views picks nothing";
}

// The month calendar reaches 2000-01-01 … 2038-01-01 and no further: the arrows stop at the
// edge pages, the days of January 2038 after its first are drawn at 0.3 and cannot be picked.
TEST_F(CalendarPickerTest, ReachableRangeIs2000To2038)
{
    open(QDate(2000, 1, 5));
    EXPECT_EQ(picker()->headerText(), QStringLiteral("2000年1月"));
    EXPECT_FALSE(picker()->canGoToPage(-1));
    picker()->goToPage(-1);
    EXPECT_EQ(picker()->headerText(), QStringLiteral("2000年1月"));
    ASSERT_NE(cell(QDate(2000, 1, 1)), nullptr);
    EXPECT_EQ(cell(QDate(2000, 1, 1))->dayCell().opacity, 1.0);

    delete calendar;
    calendar = nullptr;
    open(QDate(2038, 1, 1));
    EXPECT_FALSE(picker()->canGoToPage(1));
    ASSERT_NE(cell(QDate(2038, 1, 2)), nullptr);
    EXPECT_EQ(cell(QDate(2038, 1, 2))->dayCell().opacity, 0.3);
    tap(QDate(2038, 1, 2));
    EXPECT_TRUE(dates.isEmpty());
    tap(QDate(2038, 1, 1));
    EXPECT_EQ(dates, QList<QDate> { QDate(2038, 1, 1) });
    picker()->goUp();
    picker()->goUp();
    settle();
    EXPECT_FALSE(picker()->canGoToPage(1)) << "no decade after the last reachable day";
}

// Each picker asks for fresh holiday data once; when the data arrive the days show 休 and 班 (班
// for a day in both lists), and only in a Chinese interface.
TEST_F(CalendarPickerTest, HolidayBadgesFollowTheRefreshedCalendar)
{
    CountingHolidayFetcher fetcher;
    ChineseHolidayData data;
    data.holidays = { { "2025-03-08", "测试" }, { "2025-03-10", "测试" } };
    data.workdays = { { "2025-03-10", "测试" } };
    fetcher.reply = { 200, QStringLiteral("ok"), data };
    HolidayFetcher::install(&fetcher);

    open(QDate(2025, 3, 1));
    ASSERT_TRUE(test::processEventsUntil([&] {
        return fetcher.calls == 1
            && cell(QDate(2025, 3, 8))->dayCell().badge != CalendarCellRule::Badge::none;
    }));
    EXPECT_EQ(cell(QDate(2025, 3, 8))->dayCell().badge, CalendarCellRule::Badge::rest);
    EXPECT_EQ(cell(QDate(2025, 3, 10))->dayCell().badge, CalendarCellRule::Badge::work);
    EXPECT_EQ(cell(QDate(2025, 3, 11))->dayCell().badge, CalendarCellRule::Badge::none);
    picker()->goToPage(1);
    settle();
    EXPECT_EQ(fetcher.calls, 1) << "one refresh per picker, not per page";

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    picker()->goToPage(-1);
    settle();
    EXPECT_EQ(cell(QDate(2025, 3, 8))->dayCell().badge, CalendarCellRule::Badge::none);
}

// In a view without navigation a tap on a month picks that month (its first day) at once.
TEST_F(CalendarPickerTest, PeriodViewWithoutNavigationPicksThePeriod)
{
    DateRangePicker::Options o;
    o.view = DateRangePickerView::year;
    o.allowViewNavigation = false;
    o.selectedDate = QDate(2025, 3, 9);
    auto *p = new DateRangePicker(std::move(o), window);
    p->setGeometry(0, 0, 400, 300);
    p->show();
    QList<QDate> picked;
    QObject::connect(p, &DateRangePicker::dateSelected, [&](const QDate &d) { picked.append(d); });
    settle();
    click(p->cellFor(QDate(2025, 7, 1)));
    EXPECT_EQ(picked, QList<QDate> { QDate(2025, 7, 1) });
    p->goUp();
    EXPECT_EQ(p->controller()->view(), DateRangePickerView::year) << "the header does not move between views";
    delete p;
}
