#pragma once

#include "core/categories/ListFamilyPolicy.h"

#include <QString>

#include <optional>

namespace tarnwick {

enum class CategoryMoveResultType {
    success,
    deniedByListFamily,
    deniedByChildOrSelf,
    deniedByDataError,
    // The signed-in user may not change categories of this shared category.
    deniedByPermission,
};

// The outcome of reordering or re-parenting a category. A refusal writes nothing.
struct CategoryMoveResult
{
    CategoryMoveResultType type = CategoryMoveResultType::success;
    // Only with deniedByListFamily (and may be missing there).
    std::optional<ListFamilyMoveDenyReason> reason = std::nullopt;
    // Only with deniedByDataError: a diagnostic for the log, never shown.
    QString message = {};

    bool isSuccess() const { return type == CategoryMoveResultType::success; }
    bool operator==(const CategoryMoveResult &) const = default;

    static CategoryMoveResult success() { return {}; }
    static CategoryMoveResult deniedByChildOrSelf()
    {
        return { CategoryMoveResultType::deniedByChildOrSelf };
    }
    static CategoryMoveResult deniedByPermission() { return { CategoryMoveResultType::deniedByPermission }; }
    static CategoryMoveResult deniedByListFamily(std::optional<ListFamilyMoveDenyReason> reason)
    {
        return { CategoryMoveResultType::deniedByListFamily, reason };
    }
    // The policy refused without saying why.
    static CategoryMoveResult policyWithoutReason()
    {
        return { CategoryMoveResultType::deniedByDataError, std::nullopt,
            QStringLiteral("策略层返回拒绝但 reason 为空") };
    }
    // A category id was empty, so its family cannot be told.
    static CategoryMoveResult emptyCategoryId()
    {
        return { CategoryMoveResultType::deniedByDataError, std::nullopt,
            QStringLiteral("categoryIndexId 为空，无法判断清单族") };
    }

    // The error toast the pages show for a refusal; empty for success.
    QString toastText() const;
};

} // namespace tarnwick
