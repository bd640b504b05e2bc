#pragma once

#include "core/sync/CategorySharingException.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarnwick {

// The client of the server's shared-category operations: invite codes, members, joining by code,
// leaving or removing a member, and member roles. After a change of membership (joining, the
// signed-in user leaving, a role change) it sets every download cursor back to 0 and asks for a
// forced download, so that the next download fetches everything the user may now see.
//
// Calls run on the UI event loop from user actions. The one instance is `instance()`; tests of
// the callers install a fake subclass with setInstance.
class CategorySharingService
{
public:
    // The local clean-up after the signed-in user left a shared category. The sync download side
    // installs it; until then leaving only tells the server and resets the cursors.
    struct LeaveCleanup
    {
        // What the removal did: the ids of the removed categories, and what was kept on this device
        // as the user's own, in the words of the removal notice (empty when nothing was kept).
        struct Removed
        {
            QStringList deletedCategoryIds;
            QString kept;
        };
        // Removes the category tree and its tasks from this device only (no upload).
        std::function<QCoro::Task<Removed>(QString categoryId, qint64 userId)> deleteCategorySubtreeAndTodos;
        // Moves the list off a category that was just removed.
        std::function<void(const QStringList &deletedCategoryIds)> ensureNotViewingDeletedSharedCategory;
        // Deletes the task-tag links and key-task marks left without a task (through the upload).
        std::function<QCoro::Task<void>(qint64 userId)> cleanupOrphanTodoTagsAndTrobsAfterSharedLeave;
    };

    virtual ~CategorySharingService() = default;

    // The invite code of a shared root category; none when signed out, for an empty id or when
    // the server refused. Throws std::runtime_error when the reply's "code" is not text.
    virtual QCoro::Task<std::optional<QString>> getInviteCode(QString categoryId);
    // The same, with the server's message when it refused (empty otherwise), for the user to read.
    struct InviteCodeReply
    {
        std::optional<QString> code;
        QString refusal;
    };
    virtual QCoro::Task<InviteCodeReply> requestInviteCode(QString categoryId);
    // The member objects as the server sends them ("userId", "username", "avatar", "isOwner",
    // "isAdmin", "canInvite", "canWrite"); empty when signed out, for an empty id or on failure.
    virtual QCoro::Task<QList<QJsonObject>> getMembers(QString categoryId);
    // Joins the shared category of `code` (sent as typed, not trimmed) and yields the reply's data
    // (with "categoryId"), none when the reply carries none; on success the cursors go back and a
    // forced download follows. Throws CategorySharingException: "请先登录", "邀请码不能为空",
    // "不能加入自己创建的分类" when the reply names the user as owner (no code), or the server's message
    // ("未知错误" when empty) with the reply's code. Throws std::runtime_error when "ownerId" is
    // not an integer.
    virtual QCoro::Task<std::optional<QJsonObject>> joinByCode(QString code);
    // The member `quitUserId` leaves (the signed-in user) or is removed (another member). True on
    // success, which is the server's answer: when the signed-in user left, the local copy of the
    // category is removed (a failure of that is logged) and a forced download is asked for.
    virtual QCoro::Task<bool> quit(QString categoryId, qint64 quitUserId);
    // What the signed-in user's last leave kept on this device, in the words of the removal notice;
    // empty when nothing was kept (or the clean-up failed).
    QString keptOnLastLeave() const { return m_keptOnLastLeave; }
    // Gives member `targetUserId` the role "owner", "admin", "editor" or "viewer". Throws
    // CategorySharingException: "参数错误" (no code) for bad arguments, else the server's message
    // ("未知错误" when empty) with the reply's code.
    virtual QCoro::Task<void> updateMemberRole(QString categoryId, QString role, qint64 targetUserId);

    // Writes 0 under each download cursor key, in the order of v2CursorKeys().
    static QCoro::Task<void> resetV2Cursors();
    static const QStringList &v2CursorKeys();

    static CategorySharingService &instance();
    // Installs `service` (not owned); nullptr restores the real one.
    static void setInstance(CategorySharingService *service);
    static void setLeaveCleanup(LeaveCleanup cleanup);

private:
    static QCoro::Task<void> resetAndForcePull();
    // Gives what was kept, as Removed::kept.
    static QCoro::Task<QString> runLeaveCleanup(QString categoryId, qint64 userId);

protected:
    QString m_keptOnLastLeave;
};

} // namespace tarnwick
