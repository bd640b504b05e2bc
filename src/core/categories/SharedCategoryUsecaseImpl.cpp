#include "core/categories/SharedCategoryUsecaseImpl.h"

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

QCoro::Task<bool> SharedCategoryUsecaseImpl::quit(qint64 userId, QString rootId)
{
    QCoro::Task<bool> task = CategorySharingService::instance().quit(rootId, userId);
    co_return co_await task;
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
