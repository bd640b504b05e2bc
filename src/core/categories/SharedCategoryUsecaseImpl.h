#pragma once

#include "core/categories/SharedCategoryUsecase.h"

namespace tarnwick {

// Sharing through CategorySharingService (the one installed when each call is made). Holds no
// state.
class SharedCategoryUsecaseImpl : public SharedCategoryUsecase
{
public:
    QCoro::Task<std::optional<QString>> getInviteCode(QString rootId) override;
    QCoro::Task<InviteCodeOutcome> inviteCodeOrReason(QString rootId) override;
    QCoro::Task<QList<SharedCategoryMember>> getMembers(QString rootId) override;
    QCoro::Task<QuitCategoryOutcome> quit(qint64 userId, QString rootId) override;
    QCoro::Task<void> updateMemberRole(
        SharedCategoryMemberRole role, QString rootId, qint64 targetUserId) override;
    QCoro::Task<JoinCategoryOutcome> joinByCode(QString code) override;
};

} // namespace tarnwick
