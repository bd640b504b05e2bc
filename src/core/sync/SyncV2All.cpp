#include "core/sync/SyncV2All.h"

#include <QStringList>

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

QString SyncV2All::_inferEntityIdFromMutationId(const QString &entityType, const QString &mutationId)
{
    if (mutationId.isEmpty()) {
        return {};
    }
    // Record ids hold no colons, so every part is found by counting from the end.
    const QStringList parts = mutationId.split(QLatin1Char(':'));
    const qsizetype n = parts.size();
    if (n < 4) {
        return {};
    }
    const auto isAction = [](const QString &word) {
        return word == QLatin1String("upsert") || word == QLatin1String("delete");
    };
    const auto idIf = [&](qsizetype typeAt, qsizetype idAt) {
        return parts.at(typeAt) == entityType ? parts.at(idAt) : QString();
    };
    if (n >= 7 && parts.at(n - 6) == QLatin1String("resolve")) {
        return idIf(n - 4, n - 3);
    }
    if (n >= 8 && parts.at(n - 7) == QLatin1String("resolve")) {
        return idIf(n - 5, n - 4);
    }
    if (n >= 6 && parts.at(n - 4) == entityType) {
        return parts.at(n - 3);
    }
    if (n >= 7 && parts.at(n - 5) == entityType) {
        return parts.at(n - 4);
    }
    if (n >= 5 && isAction(parts.at(n - 2))) {
        return idIf(n - 4, n - 3);
    }
    if (n >= 6 && isAction(parts.at(n - 3))) {
        return idIf(n - 5, n - 4);
    }
    return idIf(n - 3, n - 2);
}

} // namespace tarnwick
