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

    bool small() const { return itemType == TaskItemWidgetType::small; }
};

} // namespace tarnwick
