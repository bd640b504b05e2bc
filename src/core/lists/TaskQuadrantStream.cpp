/*
 * Derives the tasks of one quadrant from the grouped task list instead of querying for them. A
 * change of the groups or of the settings runs follow(), which flattens the groups, filters and
 * sorts the rows and publishes the result. TaskQuadrantStreams hands out these streams by number,
 * all fed by the same groups and settings.
 */
#include "core/lists/TaskQuadrantStream.h"

#include "core/base/Clock.h"
#include "core/lists/QuadrantRule.h"
#include "core/lists/TaskListStream.h"
#include "core/lists/TodoSettingNotifier.h"

namespace tarnwick {

TaskQuadrantStream::TaskQuadrantStream(
    StreamState<QList<TodoListGroup>> &groups, TodoSettingNotifier &setting, int quadrant)
    : m_groups(groups)
    , m_setting(setting)
    , m_quadrant(quadrant)
{
    connect(&groups, &StreamStateBase::changed, this, &TaskQuadrantStream::follow);
    connect(&setting, &NotifierBase::changed, this, &TaskQuadrantStream::follow);
    // The signals report later changes only, so the first value is computed here.
    follow();
}

void TaskQuadrantStream::follow()
{
    QList<TodoWithCategory> kept;
    if (m_groups.value() && m_quadrant >= 1 && m_quadrant <= 4) {
        const TodoSetting &s = m_setting.value();
        // Read once per pass, so that all rows are judged against the same day.
        const QDate today = Clock::instance().today();
        for (const TodoListGroup &group : *m_groups.value()) {
            for (const TodoWithCategory &row : group.todos) {
                if (QuadrantRule::matchesQuadrant(
                        row.todo, s.quadrantImportantLevels, m_quadrant, today, s.quadrantUrgentDays)) {
                    kept.append(row);
                }
            }
        }
        kept = QuadrantRule::sortQuadrantTasks(quadrantTaskSortModeFromValue(s.quadrantOrderType), std::move(kept));
    }
    // Reached on every path, so rows published earlier give way to an empty list when the groups
    // have no value.
    setValue(std::move(kept));
}

TaskQuadrantStreams::TaskQuadrantStreams(ProviderContainer &c)
    : m_groups(c.read(taskListStreamProvider))
    , m_setting(c.read(todoSettingProvider))
{
}

TaskQuadrantStream &TaskQuadrantStreams::of(int quadrant)
{
    // A missing slot is created empty and filled below. The map owns the streams by pointer, so
    // references handed out earlier stay valid as others are added.
    std::unique_ptr<TaskQuadrantStream> &slot = m_streams[quadrant];
    if (!slot) {
        slot = std::make_unique<TaskQuadrantStream>(m_groups, m_setting, quadrant);
    }
    return *slot;
}

} // namespace tarnwick
