/*
 * Turns a TaskGroup into its stable key and its Chinese heading through two constant tables,
 * filled on first use and indexed by the enumerator's position.
 */
#include "core/lists/TaskGroup.h"

#include <array>

namespace tarnwick {

namespace {
// Has to match the number of TaskGroup values, and both tables have to keep the enum's order: the
// lookups index unchecked, so TaskGroup::deprecated, at position 9, reads the tenth and last
// entry.
constexpr size_t kGroupCount = 10;
}

QString taskGroupKey(TaskGroup group)
{
    static const std::array<QString, kGroupCount> keys {
        QStringLiteral("task_group_title_top"),
        QStringLiteral("task_group_title_expired"),
        QStringLiteral("task_group_title_today"),
        QStringLiteral("task_group_title_tomorrow"),
        QStringLiteral("task_group_title_this_week"),
        QStringLiteral("task_group_title_next_week"),
        QStringLiteral("task_group_title_future"),
        QStringLiteral("task_group_title_no_date"),
        QStringLiteral("task_group_title_completed"),
        QStringLiteral("task_group_title_deprecated"),
    };
    return keys[static_cast<size_t>(group)];
}

QString taskGroupTitle(TaskGroup group)
{
    static const std::array<QString, kGroupCount> titles {
        QStringLiteral("已置顶"),
        QStringLiteral("已过期"),
        QStringLiteral("今天"),
        QStringLiteral("明天"),
        QStringLiteral("本周"),
        QStringLiteral("下周"),
        QStringLiteral("未来"),
        QStringLiteral("无日期"),
        QStringLiteral("已完成"),
        QStringLiteral("已放弃"),
    };
    return titles[static_cast<size_t>(group)];
}

} // namespace tarnwick
