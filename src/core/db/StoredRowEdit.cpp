/*
 * Keeps one process-wide hook in a function-local static; editQueued() calls it once an edit is
 * queued, or does nothing while it is empty.
 */
#include "core/db/StoredRowEdit.h"

namespace tarnwick {

namespace {
std::function<void()> &editQueuedHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void StoredRowEdit::setEditQueuedHookForTests(std::function<void()> hook)
{
    editQueuedHook() = std::move(hook);
}

void StoredRowEdit::editQueued()
{
    if (const std::function<void()> &hook = editQueuedHook()) {
        hook();
    }
}

} // namespace tarnwick
