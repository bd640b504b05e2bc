#include "core/categories/SharedCategoryUsecaseImpl.h"

#include "core/base/LogUtil.h"
#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/net/LoginCheckUtil.h"
#include "core/sync/CategorySharingService.h"

namespace tarnwick {

std::unique_ptr<SharedCategoryUsecase> makeSharedCategoryUsecase()
{
    return std::make_unique<SharedCategoryUsecaseImpl>();
}

QCoro::Task<std::optional<QString>> SharedCategoryUsecaseImpl::getInviteCode(QString rootId)
{
    QCoro::Task<std::optional<QString>> task = CategorySharingService::instance().getInviteCode(rootId);
    co_return co_await task;
}

QCoro::Task<SharedCategoryUsecase::InviteCodeOutcome> SharedCategoryUsecase::inviteCodeOrReason(QString rootId)
{
    QCoro::Task<std::optional<QString>> task = getInviteCode(rootId);
    const std::optional<QString> code = co_await task;
    co_return InviteCodeOutcome { code, code ? QString() : QStringLiteral("未知错误") };
}

QCoro::Task<SharedCategoryUsecase::InviteCodeOutcome> SharedCategoryUsecaseImpl::inviteCodeOrReason(QString rootId)
{
    QCoro::Task<CategorySharingService::InviteCodeReply> task
        = CategorySharingService::instance().requestInviteCode(rootId);
    const CategorySharingService::InviteCodeReply reply = co_await task;
    const bool shown = reply.code && !reply.code->isEmpty();
    co_return InviteCodeOutcome { reply.code,
        shown ? QString() : (reply.refusal.isEmpty() ? QStringLiteral("未知错误") : reply.refusal) };
}

QCoro::Task<QList<SharedCategoryMember>> SharedCategoryUsecaseImpl::getMembers(QString rootId)
{
    QCoro::Task<QList<QJsonObject>> task = CategorySharingService::instance().getMembers(rootId);
    const QList<QJsonObject> replies = co_await task;
    QList<SharedCategoryMember> members;
    members.reserve(replies.size());
    for (const QJsonObject &reply : replies) {
        members.append(SharedCategoryMember::fromJson(reply));
    }
    co_return members;
}

QCoro::Task<QuitCategoryOutcome> SharedCategoryUsecaseImpl::quit(qint64 userId, QString rootId)
{
    const bool leaving = userId > 0 && userId == LoginCheckUtil::getCurrentUserId();
    bool done = false;
    try {
        QCoro::Task<bool> task = CategorySharingService::instance().quit(rootId, userId);
        done = co_await task;
    } catch (const std::exception &e) {
        // Only the local clean-up after the server's yes throws: the user is out either way.
        LogUtil::e(QStringLiteral("退出共享分类后清理本地数据失败: ") + QString::fromUtf8(e.what()));
        done = true;
    }
    if (!done) {
        co_return QuitCategoryOutcome::failure(QStringLiteral("未知错误"));
    }
    if (!leaving) {
        co_return QuitCategoryOutcome::success(QStringLiteral("移除成功"));
    }
    // The server no longer counts the user a member. Whether the category also left this device
    // is read from the device itself, so the message never says more than happened.
    QCoro::Task<std::optional<CategoryEntity>> reading
        = CategoryDao::instance().getCategoryWithIndexId(rootId);
    const std::optional<CategoryEntity> stillHere = co_await reading;
    if (!stillHere) {
        // What holds a change the server never had stayed as the user's own: said as a removal
        // says it.
        const QString kept = CategorySharingService::instance().keptOnLastLeave();
        co_return QuitCategoryOutcome::success(kept.isEmpty()
                ? QStringLiteral("退出成功")
                : QStringLiteral("退出成功；") + kept + QStringLiteral("。"));
    }
    // The copy stays, but no longer as the user's membership: without it no right the server
    // took away is offered here, and the category is no longer counted as shared with the user.
    QCoro::Task<int> forgetting = CategoryMemberDao::instance().remove(rootId, userId);
    const int forgotten = co_await forgetting;
    if (forgotten > 0) {
        CategoryMemberDao::instance().refreshStream();
    }
    co_return QuitCategoryOutcome::success(QStringLiteral("已退出共享分类，本设备上仍保留它的副本"));
}

QCoro::Task<void> SharedCategoryUsecaseImpl::updateMemberRole(
    SharedCategoryMemberRole role, QString rootId, qint64 targetUserId)
{
    QCoro::Task<void> task = CategorySharingService::instance().updateMemberRole(
        rootId, SharedCategoryRoles::text(role), targetUserId);
    co_await task;
}

QCoro::Task<JoinCategoryOutcome> SharedCategoryUsecaseImpl::joinByCode(QString code)
{
    try {
        QCoro::Task<std::optional<QJsonObject>> task = CategorySharingService::instance().joinByCode(code);
        const std::optional<QJsonObject> reply = co_await task;
        if (!reply) {
            co_return JoinCategoryOutcome::failure(QStringLiteral("未知错误"));
        }
        co_return JoinCategoryOutcome::success(JoinCategoryResult::fromJson(*reply));
    } catch (const CategorySharingException &e) {
        co_return JoinCategoryOutcome::failure(e.message());
    } catch (const std::exception &e) {
        co_return JoinCategoryOutcome::failure(QString::fromUtf8(e.what()));
    } catch (...) {
        co_return JoinCategoryOutcome::failure(QStringLiteral("未知错误"));
    }
}

} // namespace tarnwick
