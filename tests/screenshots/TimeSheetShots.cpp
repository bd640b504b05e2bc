// Pictures of the time settings, its reminder list and repeat editor, the task sheets and the
// template page.
#include "ScreenshotRegistry.h"

#include "core/base/Clock.h"
#include "core/categories/CoreDataTemplateService.h"
#include "core/db/CoreDataTemplateDao.h"
#include "core/model/Tag.h"
#include "core/model/Todo.h"
#include "core/model/TodoWithCategory.h"
#include "core/model/TodoRepeatDto.h"
#include "ui/entry/NoticeListWidget.h"
#include "ui/entry/RepeatListWidget.h"
#include "ui/entry/TemplateSelectPage.h"
#include "ui/entry/TimeSettingWidget.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/PageUtil.h"

#include <QAbstractButton>

namespace tarnwick::shots {

namespace {
// The task is dated from the application's Clock, not from the system date, so the pictured date
// follows whatever that clock is set to.
Todo timedTask()
{
    const QDate today = Clock::instance().today();
    Todo t;
    t.title = QStringLiteral("周会");
    t.dateYear = today.year();
    t.dateMonth = today.month();
    // Tomorrow, unless that would leave the month: on 30 April 31 <= 30 fails and the day stays
    // 30. Month and year therefore never need to roll over, and the date is valid on every day of
    // the year.
    t.dateDay = today.day() + 1 <= today.daysInMonth() ? today.day() + 1 : today.day();
    t.timeHour = 10;
    t.timeMinute = 30;
    // The same two values that reminderList passes as numbers, here in the text form the task
    // stores.
    t.todoNoticeList = QStringLiteral("[0,1800000]");
    // Mode 2 is the one pictured below as the weekly repeat, and selectedWeeks is the choice that
    // belongs to it.
    t.repeatMode = 2;
    t.selectedWeeks = QStringLiteral("[1,3,5]");
    return t;
}

// The end copies the start date after timedTask has settled it, so both lie on one day even at the
// end of a month, and the period runs from 10:30 to 12:00.
Todo periodTask()
{
    Todo t = timedTask();
    t.isPeriod = 1;
    t.dateYear2 = t.dateYear;
    t.dateMonth2 = t.dateMonth;
    t.dateDay2 = t.dateDay;
    t.timeHour2 = 12;
    t.timeMinute2 = 0;
    return t;
}

// Both callbacks are empty, so whatever the sheet reports back changes nothing outside it.
void timeSheet(ShotContext &c)
{
    TimeSettingWidget::showSheet(c.page(), timedTask(), [](const Todo &) {}, [] {});
}

void periodSheet(ShotContext &c)
{
    TimeSettingWidget::showSheet(c.page(), periodTask(), [](const Todo &) {}, [] {});
}

// Two reminders for a task that has a time of day; dateReminderList shows the other notice type,
// with a single value.
void reminderList(ShotContext &c)
{
    auto *list = new NoticeListWidget(TodoNoticeType::dateTime, false, { 0, 1800000 }, [](const QList<qint64> &) {});
    CustomSheetOptions o;
    o.title = QStringLiteral("提醒");
    BottomSheetUtil::showCustomBottomSheet(c.page(), list, o);
}

void dateReminderList(ShotContext &c)
{
    auto *list = new NoticeListWidget(TodoNoticeType::date, false, { 32400000 }, [](const QList<qint64> &) {});
    CustomSheetOptions o;
    o.title = QStringLiteral("提醒");
    BottomSheetUtil::showCustomBottomSheet(c.page(), list, o);
}

// The repeat editor of a rule in `mode`, in its sheet; `lunar` reckons the yearly date by the
// lunar calendar.
RepeatListWidget *repeatEditor(ShotContext &c, qint64 mode, bool lunar = false)
{
    // The choices for weeks, months and both yearly calendars are all filled in whatever the mode,
    // so one rule serves every picture and only repeatMode and lunarMode differ between them. A
    // picture of mode 0 is thus made from a rule that still holds selected weeks.
    TodoRepeatDto rule;
    rule.repeatMode = mode;
    rule.lunarMode = lunar ? 1 : 0;
    rule.selectedWeeks = { 1, 3, 5 };
    rule.selectedMonths = { 1, 15, 32 };
    rule.selectedYearsMonth = 8;
    rule.selectedYearsDay = 15;
    rule.selectedYearsMonthLunar = 8;
    rule.selectedYearsDayLunar = 15;
    rule.endMode = 1;
    rule.endCount = 10;
    auto *editor = new RepeatListWidget(rule, [](const TodoRepeatDto &) {});
    CustomSheetOptions o;
    o.title = QStringLiteral("重复");
    BottomSheetUtil::showCustomBottomSheet(c.page(), editor, o);
    // The editor is handed back so that lunarYearlyDate can reach the controls inside it; the
    // other callers ignore it.
    return editor;
}

// The yearly repeat by the lunar calendar with its date sheet open over the editor.
void lunarYearlyDate(ShotContext &c)
{
    // Mode 4 is the yearly repeat, the mode whose date button is pressed here. The button is found
    // by its object name, so renaming it in the editor must be matched here.
    RepeatListWidget *editor = repeatEditor(c, 4, true);
    if (auto *yearly = editor->findChild<QAbstractButton *>(QStringLiteral("yearlyDate"))) {
        // A click goes through the same signal as a user's press, so the date sheet is opened by
        // the editor's own handler.
        yearly->click();
    }
}

void tagSheet(ShotContext &c)
{
    BottomSheetUtil::showSelectTaskTags(c.page(), [] {}, [](const QList<Tag> &) {}, {});
}

// A few task templates, saved as the detail page saves them, for one picture.
QStringList seedTemplates()
{
    // In the raw strings \n stays as a backslash and an n, which is the JSON escape for a line
    // break; an ordinary literal would put a real line break inside the JSON string, which JSON
    // does not allow. The last row has no content, so one template with a long title alone is
    // pictured too.
    const struct
    {
        const char *title;
        const char *content;
    } rows[] = {
        { "周会纪要", R"([{"insert":"议程：上周进展、本周计划、风险与求助\n"}])" },
        { "每日站会", R"([{"insert":"昨天做了什么\n今天计划做什么\n遇到的阻碍\n"}])" },
        { "出差准备清单（证件、充电器、换洗衣物、雨伞）", "" },
    };
    QStringList ids;
    for (const auto &row : rows) {
        Todo item;
        item.title = QString::fromUtf8(row.title);
        item.content = QString::fromUtf8(row.content);
        // Each save is waited for before the next begins, so the rows are stored in table order
        // and are all there when the function returns. The ids it collects are what templatePage
        // later deletes by.
        ids << QCoro::waitFor(CoreDataTemplateService::instance().saveFromTodoWithCategory(
            TodoWithCategory { .todo = item }, item.title));
    }
    return ids;
}

void templatePage(ShotContext &c)
{
    // Seeding comes before the page is opened, so the templates are there for its first load.
    const QStringList ids = seedTemplates();
    // The ids are captured by value because the clean-up runs after this function has returned.
    // Only the seeded templates are deleted; others in the database stay.
    c.afterwards([ids] {
        for (const QString &id : ids) {
            QCoro::waitFor(CoreDataTemplateDao::instance().deleteByIndexId(id));
        }
        // Called once the last row is deleted, so a refresh cannot bring back some of the seeded
        // templates.
        CoreDataTemplateDao::instance().refreshStream();
    });
    PageUtil::openPageForResult(c.page(), new TemplateSelectPage(1), [](const QVariant &) {});
}
} // namespace

std::vector<Shot> timeSheetShots()
{
    const QString sheet = QStringLiteral("sheetFrame");
    const Screen time { timeSheet, QStringLiteral("TimeSettingWidget") };
    const Screen period { periodSheet, QStringLiteral("TimeSettingWidget") };
    // Makes a Screen for one mode. The mode is captured by value because the opener runs long
    // after this call has ended.
    const auto repeat = [](qint64 mode) {
        return Screen { [mode](ShotContext &c) { repeatEditor(c, mode); }, QStringLiteral("RepeatListWidget") };
    };
    const Screen lunarDate { lunarYearlyDate, sheet };
    const Screen picker { [](ShotContext &c) { BottomSheetUtil::showTodoSelectDialog(c.page(), [](std::optional<Todo>) {}); },
        sheet };
    const Screen templates { templatePage, QStringLiteral("TemplateSelectPage") };
    // Screens are reused at several sizes and in dark mode, so an opener must be able to run more
    // than once. The template opener seeds and removes its own rows on each run for this reason.
    return {
        { QStringLiteral("sheet-time-setting"), time },
        { QStringLiteral("sheet-time-setting-period"), period },
        { QStringLiteral("sheet-reminder-list"), { reminderList, QStringLiteral("NoticeListWidget") } },
        { QStringLiteral("sheet-reminder-list-date"), { dateReminderList, QStringLiteral("NoticeListWidget") } },
        { QStringLiteral("sheet-repeat-weekly"), repeat(2) },
        { QStringLiteral("sheet-repeat-yearly"), repeat(4) },
        { QStringLiteral("sheet-repeat-none"), repeat(0) },
        { QStringLiteral("sheet-repeat-lunar-yearly-date"), lunarDate },
        { QStringLiteral("dark-narrow-sheet-repeat-lunar-yearly-date"), lunarDate, kNarrow, true },
        { QStringLiteral("sheet-task-tags"), { tagSheet, sheet } },
        { QStringLiteral("sheet-task-picker"), picker },
        { QStringLiteral("dark-narrow-sheet-task-picker"), picker, kNarrow, true },
        { QStringLiteral("dark-sheet-task-picker"), picker, kWide, true },
        { QStringLiteral("page-template-select"), templates },
        { QStringLiteral("narrow-sheet-time-setting"), time, kNarrow },
        { QStringLiteral("smallest-sheet-time-setting"), time, kSmallest },
        { QStringLiteral("dark-smallest-sheet-task-tags"), { tagSheet, sheet }, kSmallest, true },
        { QStringLiteral("narrow-sheet-repeat-monthly"), repeat(3), kNarrow },
        { QStringLiteral("narrow-page-template-select"), templates, kNarrow },
        { QStringLiteral("dark-sheet-time-setting"), time, kWide, true },
        { QStringLiteral("dark-sheet-time-setting-period"), period, kWide, true },
        { QStringLiteral("dark-sheet-repeat-weekly"), repeat(2), kWide, true },
        { QStringLiteral("dark-page-template-select"), templates, kWide, true },
    };
}

} // namespace tarnwick::shots
