#pragma once

#include "core/calendar/ChineseHolidayState.h"
#include "core/categories/StreamState.h"
#include "core/schedule/MyEvent.h"
#include "core/schedule/ScheduleEvents.h"
#include "core/schedule/ScheduleSetting.h"
#include "core/tasks/CoreDataQueryService.h"

#include <QHash>

#include <memory>

namespace tarnwick {

class UserInfoNotifier;

// The live event list of the current user: the dated tasks of the schedule query, each turned
// into its events. The query is made anew when a schedule setting or the user changes. After
// its first answer the query reads only the rows that changed, and only those are expanded
// again (a row equal to the one before keeps its events), so one task's edit neither reads nor
// expands every task again. Besides the row, an expansion reads the week start, the holiday
// calendar and the theme colour: when one of them changes, every row is expanded again.
class ScheduleDataStream : public StreamState<MyEventList>
{
public:
    ScheduleDataStream(
        CoreDataQueryService &service, ScheduleSettingNotifier &settings, UserInfoNotifier &user);

    // The last event list built (empty before the first), kept through reloads and errors.
    const MyEventList &lastEvents() const { return m_last; }
    // Whether an event list has been built since the stream was made: before it, loading means
    // nothing is known yet; after it, a reload (a setting, the user, the holidays) keeps the
    // last list on screen.
    bool hasDelivered() const { return m_delivered; }
    // The query of the given settings and user.
    static CoreDataQueryDTO buildQuery(const ScheduleSetting &setting, qint64 userId);
    int builds() const { return m_builds; }

private:
    struct CachedTask
    {
        std::shared_ptr<const TodoWithCategory> row;
        MyEventList events;
    };
    // What an expansion reads besides the row.
    struct ExpansionInputs
    {
        qint64 weekStartFrom = 0;
        ChineseHolidayState holidays;
        QRgb themeColor = 0;
        bool operator==(const ExpansionInputs &) const = default;
    };
    static ExpansionInputs currentInputs();
    // Expands everything again when an input of the cached expansions changed.
    void followInputs();
    void restart();
    void deliver(TodoListChange &&change);
    // A row's cache entry: the one before when the row is unchanged, else the row expanded.
    CachedTask entryFor(TodoWithCategory &&row);
    QString key() const;

    CoreDataQueryService &m_service;
    ScheduleSettingNotifier &m_settings;
    UserInfoNotifier &m_user;
    QString m_key;
    ScheduleEvents::Options m_options;
    ExpansionInputs m_inputs;
    std::unique_ptr<LiveQuery<TodoListChange>> m_query;
    QHash<QString, CachedTask> m_cache;
    MyEventList m_last;
    bool m_delivered = false;
    int m_builds = 0;
};

std::unique_ptr<ScheduleDataStream> makeScheduleDataStream(ProviderContainer &c);
inline const Provider<ScheduleDataStream> scheduleDataStreamProvider { [](ProviderContainer &c) {
    return makeScheduleDataStream(c);
} };

} // namespace tarnwick
