#include "core/sync/SyncV2All.h"

namespace tarnwick {

namespace {
std::function<void()> &pushTaskHandler()
{
    static std::function<void()> handler;
    return handler;
}

SyncV2All::PullHandler &pullTaskHandler()
{
    static SyncV2All::PullHandler handler;
    return handler;
}

std::optional<SyncV2All::PullRequest> &pendingPull()
{
    static std::optional<SyncV2All::PullRequest> pending;
    return pending;
}
} // namespace

void SyncV2All::startPushTask()
{
    if (pushTaskHandler()) {
        pushTaskHandler()();
    }
}

void SyncV2All::setPushTaskHandler(std::function<void()> handler)
{
    pushTaskHandler() = std::move(handler);
}

QCoro::Task<void> SyncV2All::startPullTask(PullRequest request)
{
    if (pullTaskHandler()) {
        co_await pullTaskHandler()(request);
        co_return;
    }
    PullRequest merged = pendingPull().value_or(PullRequest {});
    merged.force = merged.force || request.force;
    merged.resetCategoryMemberCursorOnce
        = merged.resetCategoryMemberCursorOnce || request.resetCategoryMemberCursorOnce;
    pendingPull() = merged;
}

void SyncV2All::setPullTaskHandler(PullHandler handler)
{
    pullTaskHandler() = std::move(handler);
}

std::optional<SyncV2All::PullRequest> SyncV2All::takePendingPullRequest()
{
    return std::exchange(pendingPull(), std::nullopt);
}

} // namespace tarnwick
