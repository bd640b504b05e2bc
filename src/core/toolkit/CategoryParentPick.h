#pragma once

#include "core/model/CategoryEntity.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tarnwick {

// What the category dialog does with a parent picked for the category it edits or creates: a
// parent that would put the category under itself, or a move between list families that the
// shared-list rules forbid, is refused with the error text to show, and the old parent stays.
struct CategoryParentPick
{
    bool accepted = false;
    // The new parent when accepted (none = the top level).
    std::optional<CategoryEntity> parent;
    // The error card's text when refused.
    QString error;

    // `edited` is none for a new category; `currentParentId` is the parent the dialog holds now
    // (empty for none); `picked` is none when the tree's root row was chosen.
    static QCoro::Task<CategoryParentPick> decide(std::optional<CategoryEntity> edited, QString currentParentId,
        std::optional<CategoryEntity> picked);
};

} // namespace tarnwick
