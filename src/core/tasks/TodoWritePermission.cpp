#include "core/tasks/TodoWritePermission.h"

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

QString TodoWritePermission::refusalText(const Todo &todo)
{
    if (todo.assignedToUserId > 0) {
        return QStringLiteral("已指派，仅创建者与被指派者可操作");
    }
    return QStringLiteral("没有写入权限，无法修改该待办");
}

} // namespace tarnwick
