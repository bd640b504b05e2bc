/*
 * Judges a picked parent through CategoryService and returns a verdict without saving anything.
 * The cycle check runs before the list-family check, and the first refusal ends the decision.
 */
#include "core/toolkit/CategoryParentPick.h"

#include "core/categories/CategoryService.h"

namespace tarnwick {

// The arguments are taken by value so that the coroutine frame owns them across each co_await.
QCoro::Task<CategoryParentPick> CategoryParentPick::decide(
    std::optional<CategoryEntity> edited, QString currentParentId, std::optional<CategoryEntity> picked)
{
    CategoryService &service = CategoryService::instance();
    if (!picked) {
        // A new category or one already at the top level leaves no parent, so the service is not
        // asked.
        if (!edited || currentParentId.isEmpty()) {
            co_return CategoryParentPick { true, std::nullopt, {} };
        }
        // To the top level: a category of a shared list may not leave its family.
        const ListFamilyMoveDecision d
            = co_await service.decideCategoryParentChange(edited->categoryIndexId, std::nullopt);
        if (!d.allowed) {
            co_return CategoryParentPick { false, std::nullopt, listFamilyDenyText(d.reason) };
        }
        co_return CategoryParentPick { true, std::nullopt, {} };
    }
    if (co_await service.isOriginal(edited, *picked)) {
        co_return CategoryParentPick { false, std::nullopt, QStringLiteral("不能将自身或子分类设置为上级分类") };
    }
    // A new category has no categoryIndexId to ask about, so only the cycle check applies to it.
    if (edited) {
        const ListFamilyMoveDecision d
            = co_await service.decideCategoryParentChange(edited->categoryIndexId, picked->categoryIndexId);
        if (!d.allowed) {
            co_return CategoryParentPick { false, std::nullopt, listFamilyDenyText(d.reason) };
        }
    }
    co_return CategoryParentPick { true, picked, {} };
}

} // namespace tarnwick
