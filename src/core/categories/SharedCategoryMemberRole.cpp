/*
 * Maps the four roles to and from their wire words, gives their display texts and answers which
 * actions a role allows. The rules depend only on the roles passed in and know no user ids, so the
 * caller has to tell acting on oneself from acting on another member.
 */
#include "core/categories/SharedCategoryMemberRole.h"

namespace tarnwick {

using Role = SharedCategoryMemberRole;

QString SharedCategoryRoles::text(Role role)
{
    switch (role) {
    case Role::owner:
        return QStringLiteral("owner");
    case Role::admin:
        return QStringLiteral("admin");
    case Role::editor:
        return QStringLiteral("editor");
    case Role::viewer:
        return QStringLiteral("viewer");
    }
    return QString();
}

// Searches through text(), so both directions share one set of words. The match is exact and
// case-sensitive: "Admin" gives nullopt. A new role must also join this list, or its word is not
// recognised.
std::optional<Role> SharedCategoryRoles::fromText(const QString &text)
{
    for (Role role : { Role::owner, Role::admin, Role::editor, Role::viewer }) {
        if (SharedCategoryRoles::text(role) == text) {
            return role;
        }
    }
    return std::nullopt;
}

QString SharedCategoryRoles::label(Role role)
{
    switch (role) {
    case Role::owner:
        return QStringLiteral("创建者");
    case Role::admin:
        return QStringLiteral("管理员");
    case Role::editor:
        return QStringLiteral("编辑者");
    case Role::viewer:
        return QStringLiteral("查看者");
    }
    return QString();
}

QString SharedCategoryRoles::description(Role role)
{
    switch (role) {
    case Role::owner:
        return QStringLiteral("拥有全部权限");
    case Role::admin:
        return QStringLiteral("可管理成员并编辑内容");
    case Role::editor:
        return QStringLiteral("可编辑共享内容");
    case Role::viewer:
        return QStringLiteral("只能查看共享内容");
    }
    return QString();
}

bool SharedCategoryRoles::canInvite(Role actor)
{
    return actor == Role::owner || actor == Role::admin;
}

// The target's present role is among those returned: an admin acting on an editor gets editor and
// viewer, but acting on another admin gets the empty list.
QList<Role> SharedCategoryRoles::assignableRoles(Role actor, Role target)
{
    if (actor == Role::owner && target != Role::owner) {
        return { Role::admin, Role::editor, Role::viewer };
    }
    if (actor == Role::admin && (target == Role::editor || target == Role::viewer)) {
        return { Role::editor, Role::viewer };
    }
    return {};
}

// True for exactly the pairs where assignableRoles returns a non-empty list; weigh a change to one
// against the other.
bool SharedCategoryRoles::canRemove(Role actor, Role target)
{
    if (actor == Role::owner) {
        return target != Role::owner;
    }
    return actor == Role::admin && (target == Role::editor || target == Role::viewer);
}

bool SharedCategoryRoles::canLeave(Role actor)
{
    return actor != Role::owner;
}

} // namespace tarnwick
