#pragma once

#include <QColor>

#include <optional>

namespace tarnwick {

// The row size.
enum class TaskItemWidgetType { normal, small };

// How a list shows its task rows (the same for every row of the list).
struct TaskItemOptions
{
    TaskItemWidgetType itemType = TaskItemWidgetType::normal;
    bool showCategory = true;
    bool showTomatoIcon = false;
    bool isLaterRepeat = false;
    bool slidable = true;
    bool showDate = true;
    bool showSub = true;
    bool showParent = true;
    bool canExpand = true;
    bool inDeletedPage = false;
    // Forces the description line on or off; none: the global setting decides.
    std::optional<bool> showContent;
    // The rows' background; the surface colour when none.
    std::optional<QColor> color;
    // Forces the last-of-group shape (rounded bottom corners) on or off for every row; none:
    // the last row of each group has it.
    std::optional<bool> isLast;

    bool small() const { return itemType == TaskItemWidgetType::small; }
};

} // namespace tarnwick
