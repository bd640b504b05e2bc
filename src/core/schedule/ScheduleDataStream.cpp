/*
 * Publishes the calendar's events as a list that follows the task query. The settings and the user
 * shape the query; each row it answers with is expanded into events by ScheduleEvents, and the
 * events are joined in the query's order. Expanded rows are cached by task id, so an answer
 * re-expands only rows that differ. A change of the query key restarts at once, while a change of
 * week start, holidays or theme colour is checked from the event loop and restarts only if the
 * expansion inputs differ.
 */
#include "core/schedule/ScheduleDataStream.h"

#include "core/account/UserInfo.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/calendar/ChineseHolidayNotifier.h"
#include "core/shell/ThemeInfo.h"
#include "core/toolkit/ColorUtil.h"

namespace tarnwick {

namespace {

// Decides whether a row's cached events may be kept. A part of the joined row that is not compared
// here can change without its events being expanded again.
bool sameJoinedRow(const TodoWithCategory &a, const TodoWithCategory &b)
{
    return a.todo == b.todo && a.category == b.category && a.tagList == b.tagList && a.trob == b.trob
        && a.hasLiveSubTodos == b.hasLiveSubTodos;
}

} // namespace

ScheduleDataStream::ScheduleDataStream(
    CoreDataQueryService &service, ScheduleSettingNotifier &settings, UserInfoNotifier &user)
    : m_service(service)
    , m_settings(settings)
    , m_user(user)
{
    // Settings outside the key cause no new query here.
    const auto follow = [this] {
        if (key() != m_key) {
            restart();
        }
    };
    connect(&m_settings, &NotifierBase::changed, this, follow);
    connect(&m_user, &NotifierBase::changed, this, follow);
    // Looked at once the change is complete: the settings store gets the new week start and theme
    // colour after the notifiers have told their watchers.
    const auto inputsChanged = [this] {
        // Several signals may queue several calls. Once the first has restarted the query, the
        // others find either an empty cache or matching inputs and do nothing.
        QMetaObject::invokeMethod(this, [this] { followInputs(); }, Qt::QueuedConnection);
    };
    connect(&m_settings, &NotifierBase::changed, this, inputsChanged);
    connect(&globalProviderContainer().read(chineseHolidayProvider), &NotifierBase::changed, this, inputsChanged);
    connect(&globalProviderContainer().read(themeInfoProvider), &NotifierBase::changed, this, inputsChanged);
    restart();
}

ScheduleDataStream::ExpansionInputs ScheduleDataStream::currentInputs()
{
    // What ScheduleEvents reads: FestivalUtil's weekly periods and holiday rules, and the colour of
    // tasks without a category colour.
    return { SpUtil::getInt(QStringLiteral("week_start_from"), 0),
        globalProviderContainer().read(chineseHolidayProvider).value(), ColorUtil::fromCategory(std::nullopt).rgba() };
}

void ScheduleDataStream::followInputs()
{
    // Before the first answer there is nothing expanded yet; a query that is not answered yet
    // expands with the inputs of its answer's time.
    if (m_query && !m_cache.isEmpty() && currentInputs() != m_inputs) {
        restart();
    }
}

// Holds the settings that shape the query and the expansion, plus the user. A further setting used
// by buildQuery() or the options has to be added, or changing it would not restart the query. The
// separators keep neighbours apart: 1 then 11 cannot read like 11 then 1.
QString ScheduleDataStream::key() const
{
    const ScheduleSetting &s = m_settings.value();
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(s.orderType)
        .arg(s.importantTop)
        .arg(s.showComplete)
        .arg(s.showDeprecated)
        .arg(s.showRepeat)
        .arg(m_user.value().userId);
}

CoreDataQueryDTO ScheduleDataStream::buildQuery(const ScheduleSetting &setting, qint64 userId)
{
    CoreDataQueryDTO q { .userId = userId };
    q.typeList = { 1 };
    q.archiveStateList = { 0 };
    // Hiding abandoned tasks asks for state 0 alone; showing them leaves the list empty instead of
    // naming the states. Completion works the same way below.
    q.deprecatedStateList = setting.showDeprecated ? QList<qint64> {} : QList<qint64> { 0 };
    q.syncStateList = { 0, 1, 100 };
    q.completeStateList = setting.showComplete ? QList<qint64> {} : QList<qint64> { 0 };
    q.hasDateList = { 1 };
    QList<CoreDataOrderType> order;
    order.append(setting.sortMode() == ScheduleEventSortMode::createTimeDesc ? CoreDataOrderType::input
                                                                             : CoreDataOrderType::time);
    // Importance comes after the time or input order, and is added once even when both conditions
    // hold.
    if (setting.importantTop || setting.sortMode() == ScheduleEventSortMode::priority) {
        order.append(CoreDataOrderType::importantLevel);
    }
    order << CoreDataOrderType::complete << CoreDataOrderType::completeTime << CoreDataOrderType::deprecated
          << CoreDataOrderType::deprecatedTime;
    q.orderTypeList = order;
    q.minDeleteTime = 0;
    return q;
}

void ScheduleDataStream::restart()
{
    m_key = key();
    m_query.reset();
    // These entries were expanded with the old options and must not meet the new ones.
    m_cache.clear();
    setLoading();
    const ScheduleSetting setting = m_settings.value();
    // Set before listening starts, because entryFor() expands the delivered rows with these
    // options.
    m_options = ScheduleEvents::Options { setting.showComplete, setting.showRepeat };
    m_query = m_service.watchTodoWithCategoryChanges(buildQuery(setting, m_user.value().userId));
    ++m_builds;
    m_query->listenTaking(
        this, [this](TodoListChange &&change) { deliver(std::move(change)); },
        [this](const QString &error) { setError(error); });
}

// Returns the cached entry when the row is unchanged, else expands the row anew. A reused entry is
// moved out of m_cache, so an id may be asked for only once per delivery, and the caller has to
// build a new cache from the results. Rows without an id are expanded every time.
ScheduleDataStream::CachedTask ScheduleDataStream::entryFor(TodoWithCategory &&row)
{
    const QString &id = row.todo.todoIndexId;
    auto old = id.isEmpty() ? m_cache.end() : m_cache.find(id);
    if (old != m_cache.end() && sameJoinedRow(*old->row, row)) {
        return std::move(*old);
    }
    CachedTask entry;
    entry.row = std::make_shared<const TodoWithCategory>(std::move(row));
    entry.events = ScheduleEvents::getTempAppointment(m_options, entry.row);
    return entry;
}

void ScheduleDataStream::deliver(TodoListChange &&change)
{
    const ExpansionInputs inputs = currentInputs();
    if (inputs != m_inputs) {
        // The cached events were expanded with other inputs: none of them can be kept.
        m_inputs = inputs;
        m_cache.clear();
        // A partial answer holds only the changed rows, and the others were just dropped with the
        // cache, so everything is read again. The restart is queued because it discards the query
        // that is still delivering this answer.
        if (!change.whole) {
            QMetaObject::invokeMethod(this, [this] { restart(); }, Qt::QueuedConnection);
            return;
        }
    }
    QHash<QString, CachedTask> cache;
    MyEventList events;
    events.reserve(m_last.size());
    if (change.whole) {
        cache.reserve(change.rows.size());
        for (TodoWithCategory &row : change.rows) {
            // Copied, because the row is moved away on the next line.
            const QString id = row.todo.todoIndexId;
            CachedTask entry = entryFor(std::move(row));
            events.append(entry.events);
            if (!id.isEmpty()) {
                cache.insert(id, std::move(entry));
            }
        }
    } else {
        // Only the changed rows came: every other row of the order is the cached one.
        QHash<QString, TodoWithCategory *> changed;
        changed.reserve(change.rows.size());
        for (TodoWithCategory &row : change.rows) {
            changed.insert(row.todo.todoIndexId, &row);
        }
        cache.reserve(change.order.size());
        // With order a, b, c and only b changed, a and c move over from the old cache and b goes
        // through entryFor(). A cached row missing from the order is not carried over, which is
        // how removed tasks lose their events.
        for (const QString &id : std::as_const(change.order)) {
            CachedTask entry;
            if (TodoWithCategory *row = changed.value(id)) {
                entry = entryFor(std::move(*row));
            } else if (auto kept = m_cache.find(id); kept != m_cache.end()) {
                entry = std::move(*kept);
            } else {
                // The query and this list went out of step: read everything again, once the
                // query (which is delivering this answer) has returned.
                LogUtil::w(QStringLiteral("ScheduleDataStream: row %1 missing, reloading").arg(id));
                QMetaObject::invokeMethod(this, [this] { restart(); }, Qt::QueuedConnection);
                // Nothing is published, so the previous list stands until the restart, which also
                // clears the partly emptied cache.
                return;
            }
            events.append(entry.events);
            cache.insert(id, std::move(entry));
        }
    }
    m_cache = std::move(cache);
    m_last = events;
    m_delivered = true;
    // Comes last, so that the cache and m_last already match the new list when watchers react.
    setValue(std::move(events));
}

std::unique_ptr<ScheduleDataStream> makeScheduleDataStream(ProviderContainer &c)
{
    return std::make_unique<ScheduleDataStream>(
        c.read(coreDataQueryServiceProvider), c.read(scheduleSettingProvider), c.read(userInfoProvider));
}

} // namespace tarnwick
