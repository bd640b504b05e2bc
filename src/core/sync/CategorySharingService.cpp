/*
 * Sends each shared-category operation to the server and, where it changes what the signed-in user
 * may see, brings the local data back in step. Arguments and login are checked before any request;
 * a refusal is logged, then comes back as an empty result or false from the reads and quit, and as
 * a CategorySharingException from joining and role changes. Joining, a role change and the user's
 * own leave end in resetAndForcePull. Leaving first runs the installed clean-up, which is shared
 * by the whole process, not held per instance.
 */
#include "core/sync/CategorySharingService.h"

#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/net/DioManager.h"
#include "core/net/LoginCheckUtil.h"
#include "core/sync/SyncV2All.h"

#include <QCborValue>

namespace tarnwick {

namespace {
CategorySharingService *g_installedSharing = nullptr;

// A function-local static, so it exists whenever it is first asked for. Until setLeaveCleanup runs
// its three functions are empty, which is why runLeaveCleanup tests each one before calling it.
CategorySharingService::LeaveCleanup &leaveCleanup()
{
    static CategorySharingService::LeaveCleanup cleanup;
    return cleanup;
}

// A missing id reads as -1, which the callers' `<= 0` checks treat like being signed out.
qint64 storedUserId()
{
    return SpUtil::getInt(QStringLiteral("userId"), -1);
}

QString failureText(const QString &message)
{
    return message.isEmpty() ? QStringLiteral("未知错误") : message;
}

void logFailure(const char *operation, int code, const QString &message)
{
    LogUtil::d(QString::fromLatin1(operation) + QStringLiteral(" failed: ") + QString::number(code)
        + QStringLiteral(", ") + message);
}
} // namespace

const QStringList &CategorySharingService::v2CursorKeys()
{
    // A cursor whose key is not listed here keeps its position through a reset, so its records
    // would not be fetched from the start.
    static const QStringList keys {
        QStringLiteral("last_pull_rev_category_member_20260214"),
        QStringLiteral("last_pull_rev_category_v2_20260204"),
        QStringLiteral("last_pull_rev_todo_v2_20260204"),
        QStringLiteral("last_pull_rev_tag_v2_20260204"),
        QStringLiteral("last_pull_rev_todo_tag_v2_20260204"),
        QStringLiteral("last_pull_rev_trob_v2_20260204"),
        QStringLiteral("last_pull_rev_summary_v2_20260204"),
        QStringLiteral("last_pull_rev_template_v2_20260515"),
    };
    return keys;
}

QCoro::Task<void> CategorySharingService::resetV2Cursors()
{
    for (const QString &key : v2CursorKeys()) {
        co_await SpUtil::putInt(key, 0);
    }
}

// The cursors are awaited first, so the download is not started while some still hold their old
// positions. If a write throws, no download is asked for.
QCoro::Task<void> CategorySharingService::resetAndForcePull()
{
    co_await resetV2Cursors();
    const SyncPullRequest forced { .force = true };
    co_await SyncV2All::startPullTask(forced);
}

CategorySharingService &CategorySharingService::instance()
{
    if (g_installedSharing) {
        return *g_installedSharing;
    }
    // Built only when first needed with nothing installed; it then lives until the process ends.
    static CategorySharingService real;
    return real;
}

void CategorySharingService::setInstance(CategorySharingService *service)
{
    // Only the pointer is kept, so whoever installs a fake must set nullptr before destroying it.
    g_installedSharing = service;
}

void CategorySharingService::setLeaveCleanup(LeaveCleanup cleanup)
{
    // Replaces the whole set: a function left empty in `cleanup` also drops the one installed
    // before.
    leaveCleanup() = std::move(cleanup);
}

// Goes through the virtual requestInviteCode and drops the refusal text, so a subclass overriding
// that one method changes both.
QCoro::Task<std::optional<QString>> CategorySharingService::getInviteCode(QString categoryId)
{
    QCoro::Task<InviteCodeReply> request = requestInviteCode(categoryId);
    co_return (co_await request).code;
}

QCoro::Task<CategorySharingService::InviteCodeReply> CategorySharingService::requestInviteCode(QString categoryId)
{
    if (!LoginCheckUtil::isLogin() || categoryId.isEmpty()) {
        co_return InviteCodeReply {};
    }
    DioManager::RequestArgs<QJsonObject> args { .params = { { QStringLiteral("categoryId"), categoryId } } };
    const BaseEntity<QJsonObject> reply = co_await DioManager::instance().request<QJsonObject>(
        ApiMethod::GET, QStringLiteral("/sync/getCategoryInviteCode"), std::move(args));
    if (!reply.isSuccess()) {
        logFailure("getInviteCode", reply.code, reply.message);
        // Trimmed, so a message of blanks only counts as no refusal text.
        co_return InviteCodeReply { std::nullopt, reply.message.trimmed() };
    }
    // A successful reply without a code gives none with an empty refusal, the same result as being
    // signed out.
    if (!reply.data || !reply.data->contains(QLatin1StringView("code"))) {
        co_return InviteCodeReply {};
    }
    const QJsonValue code = reply.data->value(QLatin1StringView("code"));
    if (code.isNull()) {
        co_return InviteCodeReply {};
    }
    // A number such as 1234 is not converted to text but ends in this exception, while null was
    // already taken as no code.
    if (!code.isString()) {
        throw std::runtime_error("invite code reply: \"code\" is not text");
    }
    co_return InviteCodeReply { code.toString(), {} };
}

QCoro::Task<QList<QJsonObject>> CategorySharingService::getMembers(QString categoryId)
{
    if (!LoginCheckUtil::isLogin() || categoryId.isEmpty()) {
        co_return QList<QJsonObject> {};
    }
    DioManager::RequestArgs<QJsonObject, QList<QJsonObject>> args { .params
        = { { QStringLiteral("categoryId"), categoryId } } };
    const BaseEntity<QList<QJsonObject>> reply = co_await DioManager::instance().requestList<QJsonObject>(
        ApiMethod::GET, QStringLiteral("/sync/getCategoryMembers"), std::move(args));
    if (!reply.isSuccess()) {
        logFailure("getMembers", reply.code, reply.message);
        co_return QList<QJsonObject> {};
    }
    // Success without data also gives an empty list, so callers cannot tell it from a failure.
    co_return reply.data.value_or(QList<QJsonObject> {});
}

QCoro::Task<std::optional<QJsonObject>> CategorySharingService::joinByCode(QString code)
{
    if (!LoginCheckUtil::isLogin()) {
        throw CategorySharingException(QStringLiteral("请先登录"));
    }
    if (code.isEmpty()) {
        throw CategorySharingException(QStringLiteral("邀请码不能为空"));
    }
    // Read before the request, so the owner check below compares with the account that asked to
    // join.
    const qint64 userId = storedUserId();
    if (userId <= 0) {
        throw CategorySharingException(QStringLiteral("请先登录"));
    }
    DioManager::RequestArgs<QJsonObject> args { .data = { { QStringLiteral("code"), code } } };
    const BaseEntity<QJsonObject> reply = co_await DioManager::instance().request<QJsonObject>(
        ApiMethod::POST, QStringLiteral("/sync/joinCategory"), std::move(args));
    if (!reply.isSuccess()) {
        logFailure("joinByCode", reply.code, reply.message);
        throw CategorySharingException(failureText(reply.message), reply.code);
    }
    // Stays -1 when the reply names no owner. As `userId` is above 0 here, that can't match it and
    // the join counts as one into another user's category.
    qint64 ownerId = -1;
    if (reply.data) {
        const QJsonValue owner = reply.data->value(QLatin1StringView("ownerId"));
        if (!owner.isUndefined() && !owner.isNull()) {
            // The CBOR value tells whole numbers from fractions, which QJsonValue's type does not:
            // 42 gives an integer, while 42.5 or the text "42" throws.
            const QCborValue number = QCborValue::fromJsonValue(owner);
            if (!number.isInteger()) {
                throw std::runtime_error("join reply: \"ownerId\" is not an integer");
            }
            ownerId = number.toInteger();
        }
    }
    // Joining one's own category is refused here: the user already sees everything of it, so the
    // cursors stay and no download is asked for.
    if (ownerId == userId) {
        throw CategorySharingException(QStringLiteral("不能加入自己创建的分类"));
    }
    co_await resetAndForcePull();
    co_return reply.data;
}

QCoro::Task<QString> CategorySharingService::runLeaveCleanup(QString categoryId, qint64 userId)
{
    // A copy, held across the awaits below, so that installing another clean-up meanwhile can't
    // destroy a function that is still running.
    const LeaveCleanup cleanup = leaveCleanup();
    QString kept;
    if (cleanup.deleteCategorySubtreeAndTodos) {
        const LeaveCleanup::Removed removed
            = co_await cleanup.deleteCategorySubtreeAndTodos(categoryId, userId);
        kept = removed.kept;
        // Nested here because it needs the removed ids; without a removal there is nothing to move
        // the list away from.
        if (cleanup.ensureNotViewingDeletedSharedCategory) {
            cleanup.ensureNotViewingDeletedSharedCategory(removed.deletedCategoryIds);
        }
    } else {
        LogUtil::d(QStringLiteral("quit: no local clean-up installed for category ") + categoryId);
    }
    // Runs after the removal, since links and marks are only left without a task once the tasks
    // are gone. It runs even when no removal is installed.
    if (cleanup.cleanupOrphanTodoTagsAndTrobsAfterSharedLeave) {
        co_await cleanup.cleanupOrphanTodoTagsAndTrobsAfterSharedLeave(userId);
    }
    co_return kept;
}

QCoro::Task<bool> CategorySharingService::quit(QString categoryId, qint64 quitUserId)
{
    // Taken before the request, so the comparison after it uses the account that was signed in
    // when the call began.
    const qint64 userId = storedUserId();
    if (!LoginCheckUtil::isLogin() || categoryId.isEmpty() || quitUserId <= 0 || userId <= 0) {
        co_return false;
    }
    DioManager::RequestArgs<NoData> args { .data
        = { { QStringLiteral("categoryId"), categoryId }, { QStringLiteral("quitUserId"), quitUserId } } };
    const BaseEntity<NoData> reply = co_await DioManager::instance().request<NoData>(
        ApiMethod::POST, QStringLiteral("/sync/quitCategory"), std::move(args));
    if (!reply.isSuccess()) {
        logFailure("quit", reply.code, reply.message);
        co_return false;
    }
    // With user 7 signed in, quitting 9 skips this block and leaves local data, cursors and the
    // last kept text alone; quitting 7 runs it.
    if (quitUserId == userId) {
        // Leaving: the category is no longer ours to see, so its local copy goes first. The server
        // has already let the user go, so a failing clean-up is logged, not reported as a failed
        // quit, and the cursors go back all the same.
        m_keptOnLastLeave.clear();
        // The text is assigned only once the whole clean-up has returned, so a throw in a later
        // step leaves it empty even if the removal had kept something.
        try {
            m_keptOnLastLeave = co_await runLeaveCleanup(categoryId, userId);
        } catch (const std::exception &e) {
            LogUtil::e(QStringLiteral("quit: local clean-up of category ") + categoryId
                + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
        }
        co_await resetAndForcePull();
    }
    co_return true;
}

// Only an empty role is refused here; any other text goes to the server, which decides. The reset
// follows whichever member was changed, not just the signed-in user.
QCoro::Task<void> CategorySharingService::updateMemberRole(
    QString categoryId, QString role, qint64 targetUserId)
{
    if (!LoginCheckUtil::isLogin() || categoryId.isEmpty() || targetUserId <= 0 || role.isEmpty()) {
        throw CategorySharingException(QStringLiteral("参数错误"));
    }
    DioManager::RequestArgs<NoData> args { .data
        = { { QStringLiteral("categoryId"), categoryId }, { QStringLiteral("targetUserId"), targetUserId },
            { QStringLiteral("role"), role } } };
    const BaseEntity<NoData> reply = co_await DioManager::instance().request<NoData>(
        ApiMethod::POST, QStringLiteral("/sync/updateCategoryMemberRole"), std::move(args));
    if (!reply.isSuccess()) {
        logFailure("updateMemberRole", reply.code, reply.message);
        throw CategorySharingException(failureText(reply.message), reply.code);
    }
    co_await resetAndForcePull();
}

} // namespace tarnwick
