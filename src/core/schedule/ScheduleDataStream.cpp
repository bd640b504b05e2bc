#include "core/schedule/ScheduleDataStream.h"

#include "core/account/UserInfo.h"

namespace tarnwick {

namespace {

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
    const auto follow = [this] {
        if (key() != m_key) {
            restart();
        }
    };
    connect(&m_settings, &NotifierBase::changed, this, follow);
    connect(&m_user, &NotifierBase::changed, this, follow);
    restart();
}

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
    q.deprecatedStateList = setting.showDeprecated ? QList<qint64> {} : QList<qint64> { 0 };
    q.syncStateList = { 0, 1, 100 };
    q.completeStateList = setting.showComplete ? QList<qint64> {} : QList<qint64> { 0 };
    q.hasDateList = { 1 };
    QList<CoreDataOrderType> order;
    order.append(setting.sortMode() == ScheduleEventSortMode::createTimeDesc ? CoreDataOrderType::input
                                                                             : CoreDataOrderType::time);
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
    m_cache.clear();
    setLoading();
    const ScheduleSetting setting = m_settings.value();
    m_options = ScheduleEvents::Options { setting.showComplete, setting.showRepeat };
    m_query = m_service.watchTodoWithCategoryList(buildQuery(setting, m_user.value().userId));
    ++m_builds;
    m_query->listenTaking(
        this, [this](QList<TodoWithCategory> &&rows) { deliver(std::move(rows)); },
        [this](const QString &error) { setError(error); });
}

void ScheduleDataStream::deliver(QList<TodoWithCategory> &&rows)
{
    QHash<QString, CachedTask> cache;
    cache.reserve(rows.size());
    MyEventList events;
    events.reserve(rows.size());
    for (TodoWithCategory &row : rows) {
        const QString id = row.todo.todoIndexId;
        auto old = m_cache.find(id);
        CachedTask entry;
        if (old != m_cache.end() && !id.isEmpty() && sameJoinedRow(*old->row, row)) {
            entry = std::move(*old);
        } else {
            entry.row = std::make_shared<const TodoWithCategory>(std::move(row));
            entry.events = ScheduleEvents::getTempAppointment(m_options, entry.row);
        }
        events.append(entry.events);
        if (!id.isEmpty()) {
            cache.insert(id, std::move(entry));
        }
    }
    m_cache = std::move(cache);
    m_last = events;
    setValue(std::move(events));
}

std::unique_ptr<ScheduleDataStream> makeScheduleDataStream(ProviderContainer &c)
{
    return std::make_unique<ScheduleDataStream>(
        c.read(coreDataQueryServiceProvider), c.read(scheduleSettingProvider), c.read(userInfoProvider));
}

} // namespace tarnwick
