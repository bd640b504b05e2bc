#pragma once

#include "core/account/UserInfo.h"
#include "core/base/Clock.h"
#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/categories/SharedCategoryUsecase.h"

#include <QCoroTask>
#include <QHash>

#include <functional>
#include <memory>

namespace tarnwick {

// Member lists of shared root categories for the assignee chip and picker.
struct SharedCategoryMembersCacheState
{
    QHash<QString, QList<SharedCategoryMember>> membersByRootId;
    // When the fetch of each list started (epoch ms).
    QHash<QString, qint64> fetchedAtMsByRootId;

    bool operator==(const SharedCategoryMembersCacheState &) const = default;
};

// The time source of the cache (epoch ms); the clock in use unless replaced.
struct SharedCategoryNowMs
{
    std::function<qint64()> nowMs;
};
inline const Provider<SharedCategoryNowMs> sharedCategoryNowMsProvider { [](ProviderContainer &) {
    return std::make_unique<SharedCategoryNowMs>(
        SharedCategoryNowMs { [] { return Clock::instance().nowMs(); } });
} };

// Keeps each root's member list for 180 s. At most one request per root is under way: callers
// that come during it, forced or not, share its outcome. A failed fetch leaves the previous list
// and time in place and reaches every caller waiting on it.
//
// The lists hold other people's names and pictures, so they are dropped when the signed-in user
// changes (sign-out, another account); a fetch for the previous user that ends later is ignored.
class SharedCategoryMembersCacheNotifier : public Notifier<SharedCategoryMembersCacheState>
{
public:
    static constexpr qint64 kFreshMs = 180000;

    SharedCategoryMembersCacheNotifier(
        SharedCategoryUsecase &usecase, SharedCategoryNowMs &now, UserInfoNotifier &user);
    ~SharedCategoryMembersCacheNotifier() override;

    // Returns once the root's list is fresh (fetched less than 180 s ago, or fetched now). An
    // empty id returns at once. Fails with the fetch's error.
    QCoro::Task<void> refresh(QString rootId, bool force = false);

    struct Flight;

private:
    QCoro::Task<void> fetch(QString rootId, qint64 startedAtMs, std::shared_ptr<Flight> flight);

    SharedCategoryUsecase &m_usecase;
    SharedCategoryNowMs &m_now;
    QPointer<UserInfoNotifier> m_user;
    qint64 m_userId;
    quint64 m_epoch = 0;
    QHash<QString, std::shared_ptr<Flight>> m_inFlight;
};

inline const Provider<SharedCategoryMembersCacheNotifier> sharedCategoryMembersCacheProvider {
    [](ProviderContainer &c) {
        return std::make_unique<SharedCategoryMembersCacheNotifier>(c.read(sharedCategoryUsecaseProvider),
            c.read(sharedCategoryNowMsProvider), c.read(userInfoProvider));
    }
};

} // namespace tarnwick
