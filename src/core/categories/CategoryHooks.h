#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace tarnwick {

// What the category side needs from the task side, which is built alongside it: trashing the
// tasks of a deleted category and the category of the pending entry. The task side installs
// the pending entry's hooks at start-up (and tests install recorders); trashing goes to the task
// service unless replaced. An empty hook does nothing.
struct CategoryHooks
{
    // Moves the tasks of the category to the trash; the ids of the tasks it selected.
    std::function<QCoro::Task<QStringList>(QString categoryIndexId)> deleteByCategoryIndexId = {};
    // The category of the task being typed in the entry panel ("" = the inbox).
    std::function<QString()> pendingEntryCategoryIndexId = {};
    std::function<void(const QString &categoryIndexId)> setPendingEntryCategoryIndexId = {};
    // The category is gone: the pending entry and its stored category must no longer name it.
    std::function<void(const QString &categoryIndexId)> pendingEntryCategoryDeleted = {};
};

// Trashing through the task service; no pending entry.
CategoryHooks defaultCategoryHooks();
// The process-wide hooks, starting as the default ones.
CategoryHooks &categoryHooks();

} // namespace tarnwick
