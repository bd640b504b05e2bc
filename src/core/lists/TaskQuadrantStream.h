#pragma once

#include "core/base/ProviderContainer.h"
#include "core/categories/StreamState.h"
#include "core/lists/TodoListGroup.h"

#include <map>
#include <memory>

namespace tarnwick {

class TodoSettingNotifier;

// The rows of one quadrant (1 to 4): the rows of the grouped task list, so every filter of the
// current view applies, that the quadrant rule places there, in the quadrant order of the list
// settings. Follows the grouped list and the list settings; today is read from the clock at each
// delivery. Never loading and never an error: while the grouped list loads or has failed, and
// for any other quadrant number, the list is empty.
class TaskQuadrantStream : public StreamState<QList<TodoWithCategory>>
{
public:
    TaskQuadrantStream(StreamState<QList<TodoListGroup>> &groups, TodoSettingNotifier &setting, int quadrant);

private:
    void follow();

    StreamState<QList<TodoListGroup>> &m_groups;
    TodoSettingNotifier &m_setting;
    int m_quadrant;
};

// One stream per quadrant number, made on first use and kept with the container.
class TaskQuadrantStreams
{
public:
    // The grouped list and the settings are read first, so they outlive the quadrant streams.
    explicit TaskQuadrantStreams(ProviderContainer &c);
    TaskQuadrantStream &of(int quadrant);

private:
    StreamState<QList<TodoListGroup>> &m_groups;
    TodoSettingNotifier &m_setting;
    std::map<int, std::unique_ptr<TaskQuadrantStream>> m_streams;
};

inline const Provider<TaskQuadrantStreams> taskQuadrantStreamProvider { [](ProviderContainer &c) {
    return std::make_unique<TaskQuadrantStreams>(c);
} };

} // namespace tarnwick
