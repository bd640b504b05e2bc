#include "core/tasks/TaskTestSupport.h"

#include "core/account/UserInfo.h"
#include "core/db/TrobDao.h"
#include "core/trob/TrobBoard.h"
#include "core/trob/TrobHeatMap.h"
#include "core/trob/TrobOperations.h"
#include "core/trob/TrobSetting.h"

#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class TrobBoardTest : public TaskDbTest
{
protected:
    void SetUp() override
    {
        TaskDbTest::SetUp();
        for (const char *key : { "today_knowledge", "show_knowledge", "show_day_trob", "show_week_trob",
                 "show_month_trob", "show_season_trob", "show_year_trob", "show_life_trob", "trob_type" }) {
            QCoro::waitFor(SpUtil::remove(QString::fromLatin1(key)));
        }
    }

    // A task of the guest, completed at `completeTime` (ms) when given, else open.
    static Todo keyTask(const QString &id, std::optional<qint64> completeTime = std::nullopt)
    {
        Todo t;
        t.todoIndexId = id;
        t.title = id;
        if (completeTime) {
            t.complete = 1;
            t.completeTime = *completeTime;
        }
        return put(t);
    }
    static void mark(const QString &todoIndexId, qint64 trobType, const QString &startDate = {})
    {
        Trob m = TrobBoard::newMark(todoIndexId, trobType);
        if (!startDate.isEmpty()) {
            m.startDate = startDate;
        }
        drive(TrobService::instance().insert(m));
    }
    static qint64 at(QDate day, QTime time) { return QDateTime(day, time).toMSecsSinceEpoch(); }
    template <typename Stream> static void settle(const Stream &stream)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !stream.isLoading(); }, 5000));
        // Queued change notices and the runs they start.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }
};

} // namespace

// An empty store gives the board's defaults; a stored tip index outside the table is read as the
// first tip instead of pointing past the tips; each switch writes its own key at once.
TEST_F(TrobBoardTest, SettingsLoadDefaultsRepairTheTipAndSaveEachKey)
{
    const TrobSetting fresh = TrobSettingNotifier::load();
    EXPECT_EQ(fresh, TrobSetting {});
    EXPECT_FALSE(fresh.showSeasonTrob);
    EXPECT_FALSE(fresh.showLifeTrob);
    EXPECT_TRUE(fresh.showDayTrob && fresh.showWeekTrob && fresh.showMonthTrob && fresh.showYearTrob);

    for (const auto &[stored, shown] :
        QList<std::pair<qint64, qint64>> { { 7, 7 }, { 25, 25 }, { 26, 0 }, { 30, 0 }, { -1, 0 } }) {
        QCoro::waitFor(SpUtil::putInt(QStringLiteral("today_knowledge"), stored));
        EXPECT_EQ(TrobSettingNotifier::load().todayKnowledgeIndex, shown) << stored;
        EXPECT_FALSE(TrobTips::tip(TrobSettingNotifier::load().todayKnowledgeIndex).isEmpty());
    }

    TrobSettingNotifier notifier;
    notifier.saveShowSeasonTrob(true);
    notifier.saveShowTab(6, true);
    notifier.saveShowDayTrob(false);
    notifier.saveShowKnowledge(false);
    EXPECT_TRUE(notifier.value().showSeasonTrob);
    EXPECT_TRUE(notifier.value().showLifeTrob);
    EXPECT_FALSE(SpUtil::getBool(QStringLiteral("show_day_trob"), true));
    EXPECT_TRUE(SpUtil::getBool(QStringLiteral("show_life_trob"), false));
    EXPECT_FALSE(SpUtil::getBool(QStringLiteral("show_knowledge"), true));
    EXPECT_EQ(TrobSettingNotifier().value(), notifier.value());
}

// The tip moves on by one per opening of the board, from 25 back to 0, and a damaged stored index
// starts again after tip 0; the arrows wrap both ways and change only the current run.
TEST_F(TrobBoardTest, TipAdvancesPerRunAndArrowsWrap)
{
    EXPECT_TRUE(TrobTips::tip(0).startsWith(QStringLiteral("什么是“三只Trob”？")));
    EXPECT_TRUE(TrobTips::tip(0).contains(QStringLiteral("美国作家做的一个类比")));
    EXPECT_EQ(TrobTips::tip(25), QStringLiteral("如果你必须吃掉两只Trob，先吃那只更丑的。"));

    for (const auto &[stored, next] : QList<std::pair<std::optional<qint64>, qint64>> {
             { std::nullopt, 1 }, { 0, 1 }, { 24, 25 }, { 25, 0 }, { 99, 1 } }) {
        if (stored) {
            QCoro::waitFor(SpUtil::putInt(QStringLiteral("today_knowledge"), *stored));
        } else {
            QCoro::waitFor(SpUtil::remove(QStringLiteral("today_knowledge")));
        }
        TrobTips::advanceStoredTip();
        EXPECT_EQ(SpUtil::getInt(QStringLiteral("today_knowledge"), -5), next);
    }

    QCoro::waitFor(SpUtil::putInt(QStringLiteral("today_knowledge"), 0));
    TrobSettingNotifier notifier;
    notifier.moveTodayKnowledgeLast();
    EXPECT_EQ(notifier.value().todayKnowledgeIndex, 25);
    notifier.moveTodayKnowledgeNext();
    notifier.moveTodayKnowledgeNext();
    EXPECT_EQ(notifier.value().todayKnowledgeIndex, 1);
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("today_knowledge"), -5), 0);
}

// The chosen tab survives restarts, an unknown stored number reads as the overdue tab, and a
// number outside 0..6 is not taken.
TEST_F(TrobBoardTest, ChosenTabIsStored)
{
    EXPECT_EQ(TrobTypeNotifier().value(), 0);
    TrobTypeNotifier tab;
    tab.setTrobType(3);
    tab.setTrobType(9);
    EXPECT_EQ(tab.value(), 3);
    EXPECT_EQ(TrobTypeNotifier().value(), 3);
    QCoro::waitFor(SpUtil::putInt(QStringLiteral("trob_type"), 42));
    EXPECT_EQ(TrobTypeNotifier().value(), 0);
}

// Adding from a period tab marks that period; adding from the overdue tab marks the first period
// the tab row shows (the day when none is), never the overdue "type 0" that no list shows.
TEST_F(TrobBoardTest, AddFromTheOverdueTabUsesTheFirstShownPeriod)
{
    TrobSetting all;
    TrobSetting noDay = all.copyWith({ .showDayTrob = false });
    TrobSetting onlyLife = TrobSetting {}.copyWith({ .showDayTrob = false,
        .showWeekTrob = false,
        .showMonthTrob = false,
        .showYearTrob = false,
        .showLifeTrob = true });
    TrobSetting none = onlyLife.copyWith({ .showLifeTrob = false });
    const struct
    {
        qint64 tab;
        TrobSetting setting;
        qint64 period;
    } cases[] = { { 1, all, 1 }, { 4, all, 4 }, { 6, none, 6 }, { 0, all, 1 }, { 0, noDay, 2 },
        { 0, onlyLife, 6 }, { 0, none, 1 } };
    for (const auto &c : cases) {
        EXPECT_EQ(TrobBoard::periodForAdd(c.tab, c.setting), c.period) << c.tab;
    }

    // End to end: the mark made from the overdue tab is in the day list.
    keyTask(QStringLiteral("T"));
    drive(TrobService::instance().insert(
        TrobBoard::newMark(QStringLiteral("T"), TrobBoard::periodForAdd(0, all))));
    const auto day = drive(TrobDao::instance().getTodoInTrobOrdered(1, false, -1));
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day.first().todo.todoIndexId, QStringLiteral("T"));
}

// Board weeks run Monday to Sunday whatever the calendar's first weekday; the label names both
// ends, also on a Sunday.
TEST_F(TrobBoardTest, WeekRangeIsMondayToSunday)
{
    const QString week = QStringLiteral("3月3日（周一）至3月9日（周日）");
    EXPECT_EQ(TrobBoard::weekRangeText(QDate(2025, 3, 3)), week);
    EXPECT_EQ(TrobBoard::weekRangeText(QDate(2025, 3, 7)), week);
    EXPECT_EQ(TrobBoard::weekRangeText(QDate(2025, 3, 9)), week);
    EXPECT_EQ(TrobBoard::startText(2), QStringLiteral("2025-03-03 00:00:00.000"));
}

// A tab's live list follows marks as they are added and removed, and shows nothing of another
// account after the user changes.
TEST_F(TrobBoardTest, TabListFollowsMarksAndUser)
{
    keyTask(QStringLiteral("A"));
    TrobListStream day(1, globalProviderContainer());
    settle(day);
    ASSERT_TRUE(day.value());
    EXPECT_TRUE(day.value()->isEmpty());

    mark(QStringLiteral("A"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return day.value() && day.value()->size() == 1; }, 5000));
    drive(TrobService::instance().remove(*day.value()->first().trob));
    ASSERT_TRUE(QTest::qWaitFor([&] { return day.value() && day.value()->isEmpty(); }, 5000));

    mark(QStringLiteral("A"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return day.value() && day.value()->size() == 1; }, 5000));
    UserInfo other = globalProviderContainer().read(userInfoProvider).value();
    other.userId = 77;
    globalProviderContainer().read(userInfoProvider).set(other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return day.value() && day.value()->isEmpty(); }, 5000));
}

// Week columns by width: nothing while the width is unknown or too small for a column, one
// column from 65 to 94, 25 at 800.
TEST_F(TrobBoardTest, ColumnsByWidth)
{
    const QList<std::pair<double, int>> cases { { 0, 0 }, { -100, 0 }, { 4, 0 }, { 34, 0 }, { 64, 0 },
        { 65, 1 }, { 94, 1 }, { 95, 2 }, { 800, 25 }, { 900, 28 } };
    for (const auto &[width, columns] : cases) {
        EXPECT_EQ(TrobHeatMap::columnCount(width), columns) << width;
    }
}

// The grid ends with today (on a Monday the last column holds one cell), labels a week with the
// month whose 1st it holds (a Sunday 1st too), counts each completed key task once on the day it
// was completed (0.2 each, at most 1.0), and leaves out a completion at the next day's midnight.
TEST_F(TrobBoardTest, GridFromCompletedTasks)
{
    const QDate monday(2025, 6, 2);
    const HeatmapData<CustomHeatItem> onMonday = TrobHeatMap::build(monday, 3, {});
    ASSERT_EQ(onMonday.items.size(), 15);
    EXPECT_EQ(onMonday.items.last().column, 2);
    EXPECT_EQ(onMonday.items.last().row, 0);
    EXPECT_EQ(onMonday.items.last().dateKey, QStringLiteral("2025-06-02"));
    EXPECT_EQ(onMonday.items.first().dateKey, QStringLiteral("2025-05-19"));
    // Week of 26 May holds Sunday 1 June.
    EXPECT_EQ(onMonday.columnLabels, (QStringList { QString(), QStringLiteral("6月"), QString() }));
    EXPECT_EQ(onMonday.rowLabels, TrobHeatMap::rowLabels());

    const QDate friday(2025, 3, 7);
    QList<qint64> done;
    for (int i = 0; i < 6; ++i) {
        done.append(at(friday, QTime(9, i)));
    }
    done.append(at(friday.addDays(-1), QTime(23, 59)));
    done.append(at(friday.addDays(1), QTime(0, 0)));
    done.append(at(friday.addDays(-60), QTime(12, 0)));
    const HeatmapData<CustomHeatItem> grid = TrobHeatMap::build(friday, 2, done);
    ASSERT_EQ(grid.items.size(), 12);
    EXPECT_EQ(grid.items.first().dateKey, QStringLiteral("2025-02-24"));
    EXPECT_EQ(grid.columnLabels, (QStringList { QStringLiteral("3月"), QString() }));
    EXPECT_DOUBLE_EQ(grid.items[11].value, 1.0);
    EXPECT_EQ(grid.items[11].count, 6);
    EXPECT_NEAR(grid.items[10].value, 0.2, 1e-9);
    int counted = 0;
    for (const CustomHeatItem &item : grid.items) {
        counted += item.count;
    }
    EXPECT_EQ(counted, 7);
    EXPECT_TRUE(TrobHeatMap::build(friday, 0, done).items.isEmpty());
}

// Colour steps: transparent without steps, the only one, the ends at 0 and 1 and beyond, and a
// blend between the two steps around a value.
TEST_F(TrobBoardTest, ColourForValue)
{
    const QColor a(0, 0, 0, 0), b(100, 100, 100), c(200, 0, 0);
    EXPECT_EQ(TrobHeatMap::colorForValue(0.5, {}), QColor(Qt::transparent));
    EXPECT_EQ(TrobHeatMap::colorForValue(0.5, { b }), b);
    EXPECT_EQ(TrobHeatMap::colorForValue(-1, { a, b, c }), a);
    EXPECT_EQ(TrobHeatMap::colorForValue(0, { a, b, c }), a);
    EXPECT_EQ(TrobHeatMap::colorForValue(1, { a, b, c }), c);
    EXPECT_EQ(TrobHeatMap::colorForValue(3, { a, b, c }), c);
    EXPECT_EQ(TrobHeatMap::colorForValue(0.5, { a, b, c }).rgba(), b.rgba());
    const QColor mid = TrobHeatMap::colorForValue(0.75, { a, b, c });
    EXPECT_NEAR(mid.red(), 150, 1);
    EXPECT_NEAR(mid.green(), 50, 1);
}

// The heat map queries nothing before its width is known, once when it is, not again for widths
// that keep or lessen the columns (the grid is rebuilt from the delivered rows), and again for a
// grid wider than the last query covered; completing a key task updates the grid.
TEST_F(TrobBoardTest, HeatMapQueriesOnlyWhenNeeded)
{
    keyTask(QStringLiteral("done"), at(QDate(2025, 3, 6), QTime(8, 0)));
    mark(QStringLiteral("done"), 1);
    keyTask(QStringLiteral("open"));
    mark(QStringLiteral("open"), 2);

    HeatmapContainerWidthNotifier &width = globalProviderContainer().read(heatmapContainerWidthProvider);
    TrobHeatMapStream stream(globalProviderContainer());
    QCoreApplication::processEvents();
    EXPECT_EQ(stream.queries(), 0);
    EXPECT_TRUE(stream.isLoading());
    width.setWidth(40);
    EXPECT_EQ(stream.queries(), 0);

    width.setWidth(800);
    settle(stream);
    EXPECT_EQ(stream.queries(), 1);
    ASSERT_TRUE(stream.value());
    EXPECT_EQ(stream.value()->columnLabels.size(), 25);
    const auto day = selectedHeatItem(stream, QStringLiteral("2025-03-06"));
    ASSERT_TRUE(day);
    EXPECT_EQ(day->count, 1);

    for (double w : { 801.0, 805.0, 790.0, 500.0, 100.0, 30.0, 0.0, 700.0, 814.0 }) {
        width.setWidth(w);
    }
    EXPECT_EQ(stream.queries(), 1);
    EXPECT_EQ(stream.value()->columnLabels.size(), 25);
    width.setWidth(400);
    EXPECT_EQ(stream.value()->columnLabels.size(), 12);
    width.setWidth(900);
    EXPECT_EQ(stream.queries(), 2);
    // The last grid stays on screen until the wider query answers.
    EXPECT_EQ(stream.value()->columnLabels.size(), 12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream.value() && stream.value()->columnLabels.size() == 28; }, 5000));
    for (double w : { 1000.0, 1200.0, 1234.0 }) {
        width.setWidth(w);
    }
    EXPECT_EQ(stream.queries(), 2);
    EXPECT_EQ(stream.value()->columnLabels.size(), 39);

    Todo open = stored(QStringLiteral("open"));
    open.complete = 1;
    open.completeTime = clock->nowMs();
    drive(CoreDataDao::instance().update(open, true));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto today = selectedHeatItem(stream, QStringLiteral("2025-03-07"));
            return today && today->count == 1;
        },
        5000));
    EXPECT_EQ(stream.queries(), 2);
    EXPECT_FALSE(selectedHeatItem(stream, QString()));
    EXPECT_FALSE(selectedHeatItem(stream, QStringLiteral("2025-03-08")));
}

// The grid moves on at midnight: a key task completed on the new day gets that day's cell at
// once, without a change of width.
TEST_F(TrobBoardTest, HeatMapMovesOnAtTheDayChange)
{
    HeatmapContainerWidthNotifier &width = globalProviderContainer().read(heatmapContainerWidthProvider);
    TrobHeatMapStream stream(globalProviderContainer());
    width.setWidth(800);
    settle(stream);
    ASSERT_TRUE(stream.value());
    EXPECT_EQ(stream.value()->items.last().dateKey, QStringLiteral("2025-03-07"));

    clock->advance(QDateTime(QDate(2025, 3, 7), QTime(10, 0)).msecsTo(QDateTime(QDate(2025, 3, 8), QTime(0, 30))));
    keyTask(QStringLiteral("after midnight"), clock->nowMs());
    mark(QStringLiteral("after midnight"), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto day = selectedHeatItem(stream, QStringLiteral("2025-03-08"));
            return day && day->count == 1;
        },
        5000));
    EXPECT_EQ(stream.value()->items.last().dateKey, QStringLiteral("2025-03-08"));
}

// The chosen day's key tasks are read for that day alone, follow a completion on it, and leave
// out a task completed at the next midnight; without a day nothing is read.
TEST_F(TrobBoardTest, DayStreamListsTheChosenDay)
{
    const QDate thursday(2025, 3, 6);
    keyTask(QStringLiteral("early"), at(thursday, QTime(0, 0)));
    keyTask(QStringLiteral("late"), at(thursday, QTime(23, 59)));
    keyTask(QStringLiteral("next"), at(thursday.addDays(1), QTime(0, 0)));
    keyTask(QStringLiteral("plain"), at(thursday, QTime(12, 0)));
    keyTask(QStringLiteral("open"));
    for (const char *id : { "early", "late", "next", "open" }) {
        mark(QString::fromLatin1(id), 1);
    }
    mark(QStringLiteral("late"), 2);

    TrobHeatDayStream day(globalProviderContainer());
    EXPECT_TRUE(day.isLoading());
    day.setDay(QStringLiteral("2025-03-06"));
    settle(day);
    ASSERT_TRUE(day.value());
    QStringList ids;
    for (const TodoWithCategory &t : *day.value()) {
        ids.append(t.todo.todoIndexId);
    }
    ids.sort();
    EXPECT_EQ(ids, (QStringList { QStringLiteral("early"), QStringLiteral("late") }));

    Todo open = stored(QStringLiteral("open"));
    open.complete = 1;
    open.completeTime = at(thursday, QTime(18, 0));
    drive(CoreDataDao::instance().update(open, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return day.value() && day.value()->size() == 3; }, 5000));
}
