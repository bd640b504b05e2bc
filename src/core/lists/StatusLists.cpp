/*
 * Builds the queries and live streams behind the memo, note, completed, deprecated, archived and
 * deleted lists. Each factory reads its notifiers from the container and hands the stream two
 * functions: one that names the current inputs as a key string, and one that pairs a query with
 * the function shaping its rows. It then makes the stream follow the same notifiers the key is
 * made of. The query functions start from one common base and add their own filters, and two
 * helpers serve the lists that depend on the user alone or on the user and the tab.
 */
#include "core/lists/StatusLists.h"

#include "core/account/UserInfo.h"
#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentTagIndexIdNotifier.h"
#include "core/lists/CoreDateUtil.h"
#include "core/lists/ListState.h"
#include "core/lists/PinyinCache.h"
#include "core/lists/TodoSettingNotifier.h"

#include <algorithm>

namespace tarnwick {

namespace {

const QList<qint64> kLive { 0, 1, 100 };

// The common start of the queries: one order, the given record types and the live sync states.
// With `topLevelOnly` off no parent filter is set, so sub-tasks come as rows of their own.
CoreDataQueryDTO base(qint64 userId, bool topLevelOnly, QList<qint64> types, CoreDataOrderType order)
{
    CoreDataQueryDTO q { .userId = userId, .typeList = std::move(types), .syncStateList = kLive, .orderTypeList = { order } };
    if (topLevelOnly) {
        q.parentIndexIdList = { QString() };
    }
    return q;
}

QString userKey(UserInfoNotifier &user) { return QString::number(user.value().userId); }

// The notifier is captured as a pointer and read inside the lambdas, so key and query use the user
// signed in when they are called, not the one at creation. `grouper` is a plain function pointer
// and must do without state.
std::unique_ptr<DayGroupedListStream> userOnlyDayList(
    ProviderContainer &c, std::function<CoreDataQueryDTO(qint64)> query, DayGroupedList (*grouper)(const QList<TodoWithCategory> &))
{
    UserInfoNotifier *user = &c.read(userInfoProvider);
    auto stream = std::make_unique<DayGroupedListStream>(
        c.read(coreDataQueryServiceProvider), [user] { return userKey(*user); },
        [user, query, grouper] { return DayGroupedListStream::Build { query(user->value().userId), grouper }; });
    stream->follow(user);
    return stream;
}

} // namespace

CoreDataQueryDTO StatusLists::memoQuery(qint64 userId)
{
    CoreDataQueryDTO q = base(userId, true, { 2 }, CoreDataOrderType::input);
    q.archiveStateList = { 0 };
    // Both completion states are named, so a memo stays in the list whether it is completed or
    // not.
    q.completeStateList = { 0, 1 };
    return q;
}

// The category and tag ids count only in their own view kind and are ignored in the others. The
// view of notes assigned to the user gets no filter here: makeNoteListStream drops the other notes
// after delivery.
CoreDataQueryDTO StatusLists::noteQuery(
    qint64 userId, TaskPageShowWhat showWhat, const QString &categoryIndexId, const QString &tagIndexId)
{
    CoreDataQueryDTO q = base(userId, true, { 3 }, CoreDataOrderType::input);
    q.archiveStateList = { 0 };
    q.completeStateList = { 0, 1 };
    if (showWhat == TaskPageShowWhat::category) {
        q.categoryIndexIdList = { categoryIndexId };
    }
    if (showWhat == TaskPageShowWhat::tag) {
        q.tagIndexIdList = { tagIndexId };
    }
    return q;
}

// Sub-tasks are included, so a completed sub-task shows even while its parent is still open.
CoreDataQueryDTO StatusLists::completedQuery(qint64 userId)
{
    CoreDataQueryDTO q = base(userId, false, { 1 }, CoreDataOrderType::completeTime);
    q.archiveStateList = { 0 };
    q.completeStateList = { 1 };
    return q;
}

// Neither archive nor completion state is restricted: an abandoned task is listed here even when
// it is archived or completed.
CoreDataQueryDTO StatusLists::deprecatedQuery(qint64 userId)
{
    CoreDataQueryDTO q = base(userId, false, { 1 }, CoreDataOrderType::deprecatedTime);
    q.deprecatedStateList = { 1 };
    return q;
}

CoreDataQueryDTO StatusLists::archivedQuery(qint64 userId, qint64 tab)
{
    CoreDataQueryDTO q = base(userId, false, { typeOfTab(tab) }, CoreDataOrderType::archivedTime);
    q.archiveStateList = { 1 };
    return q;
}

// Replaces the live sync states of the base with the deleted ones, so this list and the others
// never share a row. With today at 31 March the cut-off is the start of 1 March in local time.
CoreDataQueryDTO StatusLists::deletedQuery(qint64 userId, qint64 tab, QDate today)
{
    CoreDataQueryDTO q = base(userId, false, { typeOfTab(tab) }, CoreDataOrderType::deleteTime);
    q.syncStateList = { -1, -2 };
    // Thirty calendar days back, so a daylight-saving change in between moves nothing by an hour.
    q.minDeleteTime = today.addDays(-30).startOfDay().toMSecsSinceEpoch();
    return q;
}

QList<TodoWithCategory> StatusLists::sortNotes(QList<TodoWithCategory> rows, NoteListSortMode mode)
{
    // One cache serves the whole sort, since a title takes part in many comparisons.
    PinyinCache pinyin;
    // Sorting pointers: rows are large.
    std::vector<const TodoWithCategory *> order;
    // The pointers lead into `rows`, which must stay unchanged until the sorted copies are made
    // below.
    order.reserve(size_t(rows.size()));
    for (const TodoWithCategory &row : rows) {
        order.push_back(&row);
    }
    // Gives a negative number, zero or a positive number like a three-way comparison. The values
    // are compared, not subtracted, so a large difference cannot overflow the int.
    const auto modeOrder = [mode, &pinyin](const Todo &a, const Todo &b) -> int {
        switch (mode) {
        case NoteListSortMode::updateTimeDesc:
            return a.syncTime == b.syncTime ? 0 : a.syncTime > b.syncTime ? -1 : 1;
        case NoteListSortMode::createTimeAsc:
            return a.generateTime == b.generateTime ? 0 : a.generateTime < b.generateTime ? -1 : 1;
        case NoteListSortMode::createTimeDesc:
            return a.generateTime == b.generateTime ? 0 : a.generateTime > b.generateTime ? -1 : 1;
        case NoteListSortMode::titleAz:
            return pinyin.compareHashLast(a, b);
        case NoteListSortMode::manual:
            return a.trend == b.trend ? 0 : a.trend < b.trend ? -1 : 1;
        }
        // Reached only by a mode value outside the enumeration; the notes then fall back to the
        // order by id.
        return 0;
    };
    std::sort(order.begin(), order.end(), [&modeOrder](const TodoWithCategory *ra, const TodoWithCategory *rb) {
        const Todo &a = ra->todo;
        const Todo &b = rb->todo;
        // Pinning outranks the mode: a note with `top` 1 comes before one with `top` 0, however
        // old it is or whatever its title.
        if (a.top != b.top) {
            return a.top > b.top;
        }
        if (const int c = modeOrder(a, b); c != 0) {
            return c < 0;
        }
        // std::sort does not keep equal elements in place, so without this last step notes that
        // tie could change places between deliveries. A note without an id counts as id 0.
        return a.id.value_or(0) > b.id.value_or(0);
    });
    QList<TodoWithCategory> out;
    out.reserve(rows.size());
    for (const TodoWithCategory *row : order) {
        out.append(*row);
    }
    return out;
}

std::unique_ptr<DayGroupedListStream> makeMemoListStream(ProviderContainer &c)
{
    return userOnlyDayList(c, &StatusLists::memoQuery, &CoreDateUtil::groupMemos);
}

std::unique_ptr<DayGroupedListStream> makeCompletedListStream(ProviderContainer &c)
{
    return userOnlyDayList(c, &StatusLists::completedQuery, &CoreDateUtil::groupCompleteTasks);
}

std::unique_ptr<DayGroupedListStream> makeDeprecatedListStream(ProviderContainer &c)
{
    return userOnlyDayList(c, &StatusLists::deprecatedQuery, &CoreDateUtil::groupDeprecatedTasks);
}

std::unique_ptr<NoteListStream> makeNoteListStream(ProviderContainer &c)
{
    UserInfoNotifier *user = &c.read(userInfoProvider);
    CurrentShowWhatNotifier *showWhat = &c.read(currentShowWhatProvider);
    CurrentCategoryIndexIdNotifier *category = &c.read(currentCategoryIndexIdProvider);
    CurrentTagIndexIdNotifier *tag = &c.read(currentTagIndexIdProvider);
    TodoSettingNotifier *setting = &c.read(todoSettingProvider);
    auto stream = std::make_unique<NoteListStream>(
        c.read(coreDataQueryServiceProvider),
        [=] {
            // The separator keeps neighbouring parts apart: without it, category "ab" with tag "c"
            // would give the same key as category "a" with tag "bc", and that change would go
            // unnoticed.
            return QStringList { userKey(*user), QString::number(int(showWhat->value())), category->value(),
                tag->value(), QString::number(setting->value().noteOrderType) }
                .join(QChar(0x1f));
        },
        [=] {
            const qint64 userId = user->value().userId;
            const TaskPageShowWhat what = showWhat->value();
            // User, view kind and mode are read once per build and captured by value, so rows are
            // shaped with the settings their query was built from even if a notifier has moved on
            // since.
            const NoteListSortMode mode = noteListSortModeFromValue(setting->value().noteOrderType);
            return NoteListStream::Build { StatusLists::noteQuery(userId, what, category->value(), tag->value()),
                [userId, what, mode](const QList<TodoWithCategory> &rows) {
                    if (what == TaskPageShowWhat::assignedToMe) {
                        QList<TodoWithCategory> mine;
                        for (const TodoWithCategory &row : rows) {
                            // The query returned the notes of all assignees, so the choice is made
                            // here, before sorting, to sort fewer rows.
                            if (row.todo.assignedToUserId == userId) {
                                mine.append(row);
                            }
                        }
                        return StatusLists::sortNotes(std::move(mine), mode);
                    }
                    return StatusLists::sortNotes(rows, mode);
                } };
        });
    // These are the five inputs of the key above. Keep both in step: an input added to the key
    // alone would not be watched for changes.
    for (const NotifierBase *input : std::initializer_list<const NotifierBase *> { user, showWhat, category, tag, setting }) {
        stream->follow(input);
    }
    return stream;
}

namespace {

// A day-grouped list of the selected tab's record type, rebuilt for another user or tab.
std::unique_ptr<DayGroupedListStream> tabDayList(
    ProviderContainer &c, std::function<DayGroupedListStream::Build(qint64 userId, qint64 tab)> build)
{
    UserInfoNotifier *user = &c.read(userInfoProvider);
    ListTabIndexNotifier *tab = &c.read(listTabIndexProvider);
    // User 7 on tab 1 gives the key "7/1". The slash keeps user 1 on tab 23 apart from user 12 on
    // tab 3.
    auto stream = std::make_unique<DayGroupedListStream>(
        c.read(coreDataQueryServiceProvider),
        [=] { return userKey(*user) + QLatin1Char('/') + QString::number(tab->value()); },
        [=] { return build(user->value().userId, tab->value()); });
    stream->follow(user);
    stream->follow(tab);
    return stream;
}

} // namespace

std::unique_ptr<DayGroupedListStream> makeArchivedListStream(ProviderContainer &c)
{
    // The tab only selects the record type in the query; the grouping is the same for tasks, memos
    // and notes.
    return tabDayList(c, [](qint64 userId, qint64 tab) {
        return DayGroupedListStream::Build { StatusLists::archivedQuery(userId, tab), &CoreDateUtil::groupArchivedTasks };
    });
}

std::unique_ptr<DayGroupedListStream> makeDeletedListStream(ProviderContainer &c)
{
    // The cut-off is fixed when the list is built.
    return tabDayList(c, [](qint64 userId, qint64 tab) {
        // The date is taken inside the build function, so a change of user or tab also brings a
        // fresh cut-off.
        return DayGroupedListStream::Build { StatusLists::deletedQuery(userId, tab, Clock::instance().today()),
            [](const QList<TodoWithCategory> &rows) {
                LogUtil::d(QStringLiteral("deleted dataList: %1").arg(rows.size()));
                return CoreDateUtil::groupDeletedTasks(rows);
            } };
    });
}

} // namespace tarnwick
