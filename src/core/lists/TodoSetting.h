#pragma once

#include <QList>

#include <optional>

namespace tarnwick {

// The list settings: orders of the task, quadrant and note lists, what counts as important and
// urgent in the quadrants, whether important tasks go first, whether completed and abandoned
// tasks are listed, and how task dates are worded. Each field is kept under its own key in the
// settings store (TodoSettingNotifier). A new value is made for every change.
struct TodoSetting
{
    qint64 orderType = 1; // TodoListSortMode number
    qint64 noteOrderType = 0; // NoteListSortMode number, kept as stored
    qint64 quadrantOrderType = 1; // QuadrantTaskSortMode number
    // Distinct, ascending, each 0 to 2, never empty.
    QList<qint64> quadrantImportantLevels { 1, 2 };
    // 1 or more.
    qint64 quadrantUrgentDays = 3;
    bool importantTop = true;
    bool showComplete = true;
    bool showDeprecated = true;
    // 0 adaptive, 1 date only, 2 relative days only, 3 both.
    qint64 timeDisplayMode = 0;
    // Sub-tasks are items of their own on the completed, abandoned, archive and trash pages.
    bool subTodoFlatten = true;

    struct Changes
    {
        std::optional<qint64> orderType = std::nullopt;
        std::optional<qint64> noteOrderType = std::nullopt;
        std::optional<qint64> quadrantOrderType = std::nullopt;
        std::optional<QList<qint64>> quadrantImportantLevels = std::nullopt;
        std::optional<qint64> quadrantUrgentDays = std::nullopt;
        std::optional<bool> importantTop = std::nullopt;
        std::optional<bool> showComplete = std::nullopt;
        std::optional<bool> showDeprecated = std::nullopt;
        std::optional<qint64> timeDisplayMode = std::nullopt;
    };
    // `subTodoFlatten` is always carried over.
    TodoSetting copyWith(const Changes &c) const
    {
        TodoSetting s = *this;
        s.orderType = c.orderType.value_or(orderType);
        s.noteOrderType = c.noteOrderType.value_or(noteOrderType);
        s.quadrantOrderType = c.quadrantOrderType.value_or(quadrantOrderType);
        s.quadrantImportantLevels = c.quadrantImportantLevels.value_or(quadrantImportantLevels);
        s.quadrantUrgentDays = c.quadrantUrgentDays.value_or(quadrantUrgentDays);
        s.importantTop = c.importantTop.value_or(importantTop);
        s.showComplete = c.showComplete.value_or(showComplete);
        s.showDeprecated = c.showDeprecated.value_or(showDeprecated);
        s.timeDisplayMode = c.timeDisplayMode.value_or(timeDisplayMode);
        return s;
    }

    bool operator==(const TodoSetting &) const = default;
};

} // namespace tarnwick
