/*
 * Builds the query for the task list and turns the delivered rows into titled, sorted groups.
 * build() filters the rows by view and window and collects pointers to the kept ones; groupsOf()
 * then splits those by date bucket in time mode, or into pinned, open, completed and abandoned
 * tasks in the other modes. Each resulting list goes through sorted(), which orders the pointers
 * and moves the rows out. The pointers refer to the row list held by build() or buildGroups(), so
 * that list must neither grow nor go away before the groups are finished.
 */
#include "core/lists/TaskGroupBuilder.h"

#include "core/base/MemoryPolicy.h"
#include "core/lists/CoreDateUtil.h"
#include "core/lists/PinyinCache.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tarnwick {

namespace {

// Serves as the last tie-break of compareByTimeRule(); a task without an id counts as 0 and so
// goes after an otherwise equal one with a positive id.
qint64 idOf(const Todo &t) { return t.id.value_or(0); }

// Gives a usable number only where hasTime() holds, for example 570 for 9:30; compareDateAndTime()
// checks that before it calls this.
qint64 minuteOf(const Todo &t) { return t.timeHour * 60 + t.timeMinute; }

bool newestFirst(const Todo &a, const Todo &b) { return a.generateTime > b.generateTime; }
bool oldestFirst(const Todo &a, const Todo &b) { return a.generateTime < b.generateTime; }
bool manualOrder(const Todo &a, const Todo &b) { return a.trend < b.trend; }
bool byCompletion(const Todo &a, const Todo &b) { return a.completeTime > b.completeTime; }
bool byAbandonment(const Todo &a, const Todo &b) { return a.deprecatedTime > b.deprecatedTime; }

using Rows = std::vector<TodoWithCategory *>;

// Sorts pointers (rows are large) and moves the rows out in the new order; every row of a build
// goes into one group only.
template <typename Less> QList<TodoWithCategory> sorted(Rows rows, Less less)
{
    // The rule sees only the task part of a row and has to return false for equal tasks, as
    // std::sort requires. The sort is not stable: tasks the rule leaves equal may come out in
    // either order.
    std::sort(rows.begin(), rows.end(),
        [&less](const TodoWithCategory *a, const TodoWithCategory *b) { return less(a->todo, b->todo); });
    QList<TodoWithCategory> out;
    out.reserve(qsizetype(rows.size()));
    // Stands between the reserve and the appends, when the buffer has its final size but no row
    // has been written to it yet.
    MemoryPolicy::adviseHugePages(out.constData(), std::size_t(out.capacity()) * sizeof(TodoWithCategory));
    for (TodoWithCategory *row : rows) {
        // Leaves a moved-from row behind in the source list, so nothing may read through these
        // pointers afterwards.
        out.append(std::move(*row));
    }
    return out;
}

// Iterating the list as non-const detaches it first if it is shared, so the pointers refer to the
// caller's own rows. They hold until that list is resized or destroyed.
Rows pointersTo(QList<TodoWithCategory> &rows)
{
    Rows out;
    out.reserve(size_t(rows.size()));
    for (TodoWithCategory &row : rows) {
        out.push_back(&row);
    }
    return out;
}

// Skips an empty group, which lets groupsOf() offer every possible group without checking it
// first.
void appendGroup(QList<TodoListGroup> &groups, const QString &key, const QString &title, QList<TodoWithCategory> todos)
{
    if (!todos.isEmpty()) {
        groups.append(TodoListGroup { key, title, std::move(todos) });
    }
}

// Uses the same prefix as taskGroupKey(): "top", "completed" and "deprecated" give the same keys
// here as in time mode, so those groups keep their identity when the sort mode changes.
QString groupKey(const char *name) { return QStringLiteral("task_group_title_") + QLatin1String(name); }

// The time buckets (CoreDateUtil::bucketOf) in TaskGroup order, only those that received rows.
// Rows are grouped and sorted as pointers and moved once, into their sorted group: a row is a
// large record, and copying 10,000 of them per step was a good part of a delivery.
QList<TodoListGroup> buildTimeGroups(const Rows &rows, bool importantTop, std::optional<QDate> until, QDate today)
{
    // One bucket per enumerator; the size is right only while TaskGroup::deprecated stays the last
    // one.
    std::array<Rows, size_t(TaskGroup::deprecated) + 1> buckets;
    for (TodoWithCategory *row : rows) {
        if (until && !CoreDateUtil::inWindow(row->todo, *until, today)) {
            continue;
        }
        buckets[size_t(CoreDateUtil::bucketOf(row->todo, today))].push_back(row);
    }
    QList<TodoListGroup> groups;
    // Walking the indexes upwards yields the groups in enum order, which is the order on screen.
    for (size_t g = 0; g < buckets.size(); ++g) {
        if (buckets[g].empty()) {
            continue;
        }
        const auto group = static_cast<TaskGroup>(g);
        QList<TodoWithCategory> todos;
        // Finished tasks are ordered by when they were completed or abandoned, latest first; their
        // due dates play no part.
        if (group == TaskGroup::completed) {
            todos = sorted(std::move(buckets[g]), byCompletion);
        } else if (group == TaskGroup::deprecated) {
            todos = sorted(std::move(buckets[g]), byAbandonment);
        } else {
            todos = sorted(std::move(buckets[g]), [importantTop](const Todo &a, const Todo &b) {
                return TaskGroupBuilder::compareByTimeRule(a, b, importantTop);
            });
        }
        groups.append(TodoListGroup { taskGroupKey(group), taskGroupTitle(group), std::move(todos) });
    }
    return groups;
}

// Pinned tasks form a single group in every mode handled here, so the mode's whole rule has to be
// applied inside it, including the importance or initial by which open tasks are split into
// groups.
QList<TodoWithCategory> sortTop(
    Rows rows, TodoListSortMode mode, bool importantTop)
{
    switch (mode) {
    case TodoListSortMode::createTimeDesc:
        return sorted(std::move(rows), newestFirst);
    case TodoListSortMode::createTimeAsc:
        return sorted(std::move(rows), oldestFirst);
    case TodoListSortMode::manual:
        return sorted(std::move(rows), manualOrder);
    case TodoListSortMode::priority:
        return sorted(std::move(rows), [importantTop](const Todo &a, const Todo &b) {
            if (a.importantLevel != b.importantLevel) {
                return a.importantLevel > b.importantLevel;
            }
            // Importance is equal at this point, so importantTop has no further effect and date,
            // time and creation time decide.
            return TaskGroupBuilder::compareByTimeRule(a, b, importantTop);
        });
    case TodoListSortMode::titleAz: {
        // The comparator holds the cache by reference, so the cache has to live until sorted()
        // returns.
        PinyinCache pinyin;
        return sorted(std::move(rows), [&pinyin](const Todo &a, const Todo &b) {
            if (const int c = pinyin.compareHashLast(a, b); c != 0) {
                return c < 0;
            }
            return a.generateTime > b.generateTime;
        });
    }
    // Falls through to the time rule below the switch; groupsOf() handles time mode earlier and
    // does not come here with it.
    case TodoListSortMode::time:
        break;
    }
    return sorted(std::move(rows), [importantTop](const Todo &a, const Todo &b) {
        return TaskGroupBuilder::compareByTimeRule(a, b, importantTop);
    });
}

} // namespace

namespace {

// Date key ascending, timed before untimed, then minute of the day: <0, 0 or >0.
int compareDateAndTime(const Todo &a, const Todo &b)
{
    // An undated task has the key 99999999, so it follows dated ones: 5 March 2024 gives 20240305.
    const qint64 ka = TaskGroupBuilder::dateKey(a);
    const qint64 kb = TaskGroupBuilder::dateKey(b);
    if (ka != kb) {
        return ka < kb ? -1 : 1;
    }
    const bool ta = TaskGroupBuilder::hasTime(a);
    const bool tb = TaskGroupBuilder::hasTime(b);
    if (ta != tb) {
        return ta ? -1 : 1;
    }
    // Both tasks are timed or both untimed here, so checking one is enough. 9:05 (minute 545) goes
    // before 14:30 (minute 870).
    if (ta && minuteOf(a) != minuteOf(b)) {
        return minuteOf(a) < minuteOf(b) ? -1 : 1;
    }
    return 0;
}

} // namespace

// Each criterion decides only if the ones before it are equal: importance if asked for, then date
// and time, then the newer creation, then the higher id. With importantTop a level 2 task due next
// month goes before a level 1 task due today.
bool TaskGroupBuilder::compareByTimeRule(const Todo &a, const Todo &b, bool importantTop)
{
    if (importantTop && a.importantLevel != b.importantLevel) {
        return a.importantLevel > b.importantLevel;
    }
    if (const int c = compareDateAndTime(a, b); c != 0) {
        return c < 0;
    }
    if (a.generateTime != b.generateTime) {
        return a.generateTime > b.generateTime;
    }
    return idOf(a) > idOf(b);
}

// Compares within one priority group, so importance is left out: dated tasks first, then by date
// and time, then the newer creation.
bool TaskGroupBuilder::comparePriorityInner(const Todo &a, const Todo &b)
{
    const bool da = a.dateYear > 0;
    const bool db = b.dateYear > 0;
    if (da != db) {
        return da;
    }
    if (const int c = compareDateAndTime(a, b); c != 0) {
        return c < 0;
    }
    return a.generateTime > b.generateTime;
}

namespace {

// Only time mode uses `until` and `today`. build() has applied its window beforehand, which is how
// the window also reaches the other modes.
QList<TodoListGroup> groupsOf(
    const Rows &rows, TodoListSortMode mode, bool importantTop, std::optional<QDate> until, QDate today)
{
    if (mode == TodoListSortMode::time) {
        return buildTimeGroups(rows, importantTop, until, today);
    }
    Rows abandoned, completed, pinned, open;
    for (TodoWithCategory *row : rows) {
        // The order of the tests is the precedence: a task that is both pinned and completed goes
        // to the completed group only. Each row must land in exactly one list, because sorted()
        // moves it out.
        if (row->todo.deprecated == 1) {
            abandoned.push_back(row);
        } else if (row->todo.complete == 1) {
            completed.push_back(row);
        } else if (row->todo.top == 1) {
            pinned.push_back(row);
        } else {
            open.push_back(row);
        }
    }
    QList<TodoListGroup> groups;
    appendGroup(groups, groupKey("top"), QStringLiteral("已置顶"), sortTop(std::move(pinned), mode, importantTop));
    const QString openTitle = QStringLiteral("未完成");
    switch (mode) {
    case TodoListSortMode::createTimeDesc:
        appendGroup(groups, groupKey("all"), openTitle, sorted(std::move(open), newestFirst));
        break;
    case TodoListSortMode::createTimeAsc:
        appendGroup(groups, groupKey("all"), openTitle, sorted(std::move(open), oldestFirst));
        break;
    case TodoListSortMode::manual:
        // A key different from "all" gives the manual list its own identity and expanded flag,
        // apart from the lists sorted by creation time.
        appendGroup(groups, groupKey("manual_all"), openTitle, sorted(std::move(open), manualOrder));
        break;
    case TodoListSortMode::priority: {
        Rows high, mid, low;
        for (TodoWithCategory *row : open) {
            // Levels of 2 and above share the high group, 1 is the middle one, and 0 or less is
            // low.
            const qint64 level = row->todo.importantLevel;
            (level >= 2 ? high : level == 1 ? mid : low).push_back(row);
        }
        appendGroup(groups, groupKey("priority_high"), QStringLiteral("非常重要"),
            sorted(std::move(high), TaskGroupBuilder::comparePriorityInner));
        appendGroup(groups, groupKey("priority_mid"), QStringLiteral("重要"),
            sorted(std::move(mid), TaskGroupBuilder::comparePriorityInner));
        appendGroup(groups, groupKey("priority_low"), QStringLiteral("不重要"),
            sorted(std::move(low), TaskGroupBuilder::comparePriorityInner));
        break;
    }
    case TodoListSortMode::titleAz: {
        PinyinCache pinyin;
        // 26 letters, then "#".
        std::vector<Rows> byInitial(27);
        for (TodoWithCategory *row : open) {
            const QChar initial = pinyin.initialOf(row->todo);
            // 'C' goes to index 2 and '#' to index 26. The subtraction relies on initialOf()
            // returning either '#' or a letter from 'A' to 'Z'; another character would index
            // outside the vector.
            byInitial[initial == u'#' ? 26 : size_t(initial.unicode() - u'A')].push_back(row);
        }
        // Tasks are already split by initial, so comparing the full keys is enough; equal keys put
        // the newer task first.
        const auto titleRule = [&pinyin](const Todo &a, const Todo &b) {
            const int c = QString::compare(pinyin.keyOf(a), pinyin.keyOf(b));
            if (c != 0) {
                return c < 0;
            }
            return a.generateTime > b.generateTime;
        };
        for (size_t i = 0; i < byInitial.size(); ++i) {
            const QString letter = i == 26 ? QStringLiteral("#") : QString(QChar(char16_t(u'A' + i)));
            appendGroup(groups, QStringLiteral("task_group_title_initial_") + letter, letter,
                sorted(std::move(byInitial[i]), titleRule));
        }
        break;
    }
    case TodoListSortMode::time:
        break;
    }
    // Finished tasks close the list in every mode, completed ones before abandoned ones.
    appendGroup(groups, groupKey("completed"), QStringLiteral("已完成"), sorted(std::move(completed), byCompletion));
    appendGroup(groups, groupKey("deprecated"), QStringLiteral("已放弃"), sorted(std::move(abandoned), byAbandonment));
    return groups;
}

} // namespace

// Takes the rows by value, so the pointers refer to a list that lives until the groups are
// returned.
QList<TodoListGroup> TaskGroupBuilder::buildGroups(QList<TodoWithCategory> rows, TodoListSortMode mode,
    bool importantTop, std::optional<QDate> until, QDate today)
{
    return groupsOf(pointersTo(rows), mode, importantTop, until, today);
}

// An empty window means no date filter; it is the answer for every view other than time and for a
// selection not listed here. The dated selections give just the upper bound, and
// CoreDateUtil::inWindow() decides which tasks fall inside.
TaskListWindow TaskGroupBuilder::windowOf(TaskPageShowWhat showWhat, const QString &selection, QDate today)
{
    if (showWhat != TaskPageShowWhat::time) {
        return {};
    }
    // Calendar steps: a day of 23 or 25 hours still has exactly one tomorrow.
    const auto sundayOf = [](QDate d) { return d.addDays(7 - d.dayOfWeek()); };
    if (selection == QLatin1String("today")) {
        return { today, false };
    }
    if (selection == QLatin1String("tomorrow")) {
        return { today.addDays(1), false };
    }
    if (selection == QLatin1String("thisWeek")) {
        // Weeks end on Sunday, day 7 in Qt: a Wednesday (3) moves on 4 days, and a Sunday stays
        // where it is.
        return { sundayOf(today), false };
    }
    if (selection == QLatin1String("nextWeek")) {
        // Shifts by a week before looking for the Sunday, so a Wednesday gives the Sunday 11 days
        // later.
        return { sundayOf(today.addDays(7)), false };
    }
    if (selection == QLatin1String("noDate")) {
        return { std::nullopt, true };
    }
    return {};
}

CoreDataQueryDTO TaskGroupBuilder::query(const TaskListInputs &in)
{
    const TodoListSortMode mode = todoListSortModeFromValue(in.setting.orderType);
    QList<CoreDataOrderType> order { CoreDataOrderType::complete, CoreDataOrderType::completeTime,
        CoreDataOrderType::deprecated, CoreDataOrderType::deprecatedTime };
    if (in.setting.importantTop) {
        order.append(CoreDataOrderType::importantLevel);
    }
    // Only time mode asks for the date order; the other modes take the input order, and manual
    // mode adds its ascending sort after it. The order of this list matters, so importance has to
    // be appended before these.
    order.append(mode == TodoListSortMode::time ? CoreDataOrderType::time : CoreDataOrderType::input);
    if (mode == TodoListSortMode::manual) {
        order.append(CoreDataOrderType::sortAsc);
    }
    CoreDataQueryDTO q { .userId = in.userId,
        .parentIndexIdList = { QString() },
        .typeList = { 1 },
        .archiveStateList = { 0 },
        .syncStateList = { 0, 1, 100 },
        .orderTypeList = order,
        .orSubWithDate = true };
    // groupsOf() counts 1 as abandoned or completed, so restricting the state to 0 keeps those
    // groups out of the list. With the setting on, the field keeps its default.
    if (!in.setting.showDeprecated) {
        q.deprecatedStateList = { 0 };
    }
    if (!in.setting.showComplete) {
        q.completeStateList = { 0 };
    }
    // Category and tag views are narrowed in the query; the time window and the assignee are
    // checked in build() instead.
    if (in.showWhat == TaskPageShowWhat::category) {
        q.categoryIndexIdList = { in.categoryIndexId };
    }
    if (in.showWhat == TaskPageShowWhat::tag) {
        q.tagIndexIdList = { in.tagIndexId };
    }
    return q;
}

QList<TodoListGroup> TaskGroupBuilder::build(QList<TodoWithCategory> rows, const TaskListInputs &in)
{
    const TaskListWindow window = windowOf(in.showWhat, in.timeSelected, in.today);
    const bool assigned = in.showWhat == TaskPageShowWhat::assignedToMe;
    Rows kept;
    kept.reserve(size_t(rows.size()));
    // The loop variable is a non-const reference, so a shared list is detached before the first
    // pointer is taken.
    for (TodoWithCategory &row : rows) {
        if (window.noDateOnly && row.todo.dateYear != 0) {
            continue;
        }
        if (assigned && row.todo.assignedToUserId != in.userId) {
            continue;
        }
        if (window.until && !CoreDateUtil::inWindow(row.todo, *window.until, in.today)) {
            continue;
        }
        kept.push_back(&row);
    }
    // Passes no window because the loop above has already applied it; time mode would otherwise
    // test every row twice.
    return groupsOf(kept, todoListSortModeFromValue(in.setting.orderType), in.setting.importantTop, std::nullopt,
        in.today);
}

// Makes the same test as build() does for the assigned view, but copies the matches and leaves the
// given list as it was.
QList<TodoWithCategory> filterTodoWithCategoryListByAssignedToUserId(
    const QList<TodoWithCategory> &rows, qint64 userId)
{
    QList<TodoWithCategory> out;
    for (const TodoWithCategory &row : rows) {
        if (row.todo.assignedToUserId == userId) {
            out.append(row);
        }
    }
    return out;
}

} // namespace tarnwick
