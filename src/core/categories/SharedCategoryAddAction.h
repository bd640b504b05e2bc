/*
 * Pairs each add action with its display text and holds the actions in an array, so that a menu
 * can be built by a loop.
 */
#pragma once

#include <QString>

#include <array>

namespace tarnwick {

// The entries of the side panel's add menu, in menu order.
enum class SharedCategoryAddAction { joinByInviteCode, addCategory, addTag };

// A new enumerator must be added here and to the switch below by hand; the enum extends neither.
inline constexpr std::array<SharedCategoryAddAction, 3> kSharedCategoryAddActions {
    SharedCategoryAddAction::joinByInviteCode, SharedCategoryAddAction::addCategory,
    SharedCategoryAddAction::addTag
};

inline QString sharedCategoryAddActionLabel(SharedCategoryAddAction action)
{
    switch (action) {
    case SharedCategoryAddAction::joinByInviteCode:
        return QStringLiteral("加入共享分类");
    case SharedCategoryAddAction::addCategory:
        return QStringLiteral("添加分类");
    case SharedCategoryAddAction::addTag:
        return QStringLiteral("添加标签");
    }
    return QString();
}

} // namespace tarnwick
