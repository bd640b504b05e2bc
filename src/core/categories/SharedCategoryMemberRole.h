#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tarnwick {

// A member's role in a shared category, in rank order.
enum class SharedCategoryMemberRole { owner, admin, editor, viewer };

// What the client lets each role do on the member page (the server checks the same):
//   owner:  invites; changes every other member's role to admin, editor or viewer; removes every
//           other member; cannot leave.
//   admin:  invites; changes editors and viewers to editor or viewer; removes editors and
//           viewers; may leave.
//   editor, viewer: none of these; may leave.
class SharedCategoryRoles
{
public:
    // "owner", "admin", "editor", "viewer": what the server is sent.
    static QString text(SharedCategoryMemberRole role);
    static std::optional<SharedCategoryMemberRole> fromText(const QString &text);
    // "创建者", "管理员", "编辑者", "查看者".
    static QString label(SharedCategoryMemberRole role);
    static QString description(SharedCategoryMemberRole role);

    static bool canInvite(SharedCategoryMemberRole actor);
    // The roles `actor` may give a member who has `target` (empty: none may be given).
    static QList<SharedCategoryMemberRole> assignableRoles(
        SharedCategoryMemberRole actor, SharedCategoryMemberRole target);
    static bool canRemove(SharedCategoryMemberRole actor, SharedCategoryMemberRole target);
    static bool canLeave(SharedCategoryMemberRole actor);
};

} // namespace tarnwick
