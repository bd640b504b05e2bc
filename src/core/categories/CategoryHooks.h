#pragma once

#include <QString>

#include <functional>

namespace tarnwick {

// What the category side needs from the entry panel, which is built alongside it: the category of
// the pending entry. The entry panel installs these hooks at start-up (and tests install
// recorders). An empty hook does nothing.
struct CategoryHooks
{
    // The category of the task being typed in the entry panel ("" = the inbox).
    std::function<QString()> pendingEntryCategoryIndexId = {};
    std::function<void(const QString &categoryIndexId)> setPendingEntryCategoryIndexId = {};
    // The category is gone: the pending entry and its stored category must no longer name it.
    std::function<void(const QString &categoryIndexId)> pendingEntryCategoryDeleted = {};
};

// The process-wide hooks, empty until installed.
CategoryHooks &categoryHooks();

} // namespace tarnwick
