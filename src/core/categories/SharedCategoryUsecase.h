#pragma once

#include "core/base/ProviderContainer.h"
#include "core/categories/JoinCategoryOutcome.h"
#include "core/categories/QuitCategoryOutcome.h"
#include "core/categories/SharedCategoryMember.h"

#include <QCoroTask>

#include <optional>

namespace tarnwick {

// What the shared-category pages ask of sharing, above the server calls.
class SharedCategoryUsecase
{
public:
    virtual ~SharedCategoryUsecase() = default;

    // None when signed out, for an empty id or on any failure.
    virtual QCoro::Task<std::optional<QString>> getInviteCode(QString rootId) = 0;
    // The code, or the text to show why there is none: the server's refusal, else "未知错误".
    struct InviteCodeOutcome
    {
        std::optional<QString> code;
        QString failure;
    };
    virtual QCoro::Task<InviteCodeOutcome> inviteCodeOrReason(QString rootId);
    // Empty when signed out, for an empty id or on a server failure; fails (std::runtime_error)
    // only when a member in the reply cannot be read.
    virtual QCoro::Task<QList<SharedCategoryMember>> getMembers(QString rootId) = 0;
    // `userId` leaves the category (the signed-in user) or is removed from it (anyone else).
    // Never fails: the outcome carries the text to show.
    virtual QCoro::Task<QuitCategoryOutcome> quit(qint64 userId, QString rootId) = 0;
    // Throws CategorySharingException with the text to show when refused.
    virtual QCoro::Task<void> updateMemberRole(
        SharedCategoryMemberRole role, QString rootId, qint64 targetUserId)
        = 0;
    // Never fails: every failure comes back as an outcome with the text to show.
    virtual QCoro::Task<JoinCategoryOutcome> joinByCode(QString code) = 0;
};

// The one implementation, over CategorySharingService::instance().
std::unique_ptr<SharedCategoryUsecase> makeSharedCategoryUsecase();

inline const Provider<SharedCategoryUsecase> sharedCategoryUsecaseProvider { [](ProviderContainer &) {
    return makeSharedCategoryUsecase();
} };

} // namespace tarnwick
