#include "core/tasks/TodoWritePermission.h"

#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"

namespace tarnwick {

TodoWritePermission::Answer TodoWritePermission::decide(qint64 userId, const Todo &todo)
{
    if (userId < 1) {
        return Answer::allow;
    }
    if (userId == todo.ownerId) {
        return Answer::allow;
    }
    // Rows made while signed out keep owner -1 when they are handed to the account at sign-in;
    // without this they would become read-only to the very account that holds them.
    if (todo.ownerId < 1 && todo.userId == userId) {
        return Answer::allow;
    }
    if (todo.assignedToUserId > 0) {
        return todo.assignedToUserId == userId ? Answer::allow : Answer::refuse;
    }
    return Answer::askMembership;
}

bool TodoWritePermission::byMembership(
    const QString &rootCategoryIndexId, const std::optional<CategoryMember> &member)
{
    if (rootCategoryIndexId.isEmpty() || !member) {
        return false;
    }
    return member->mayWrite();
}

bool TodoWritePermission::mayWriteOn(SqlConnection &c, qint64 userId, const Todo &todo)
{
    const Answer answer = decide(userId, todo);
    if (answer != Answer::askMembership) {
        return answer == Answer::allow;
    }
    const QString root = CategoryDao::rootCategoryIndexIdOn(c, todo.categoryIndexId);
    return !root.isEmpty() && byMembership(root, CategoryMemberDao::queryOneOn(c, root, userId));
}

QString TodoWritePermission::refusalText(const Todo &todo)
{
    if (todo.assignedToUserId > 0) {
        return QStringLiteral("已指派，仅创建者与被指派者可操作");
    }
    return QStringLiteral("没有写入权限，无法修改该待办");
}

} // namespace tarnwick
