#pragma once

#include "core/model/CategoryMember.h"
#include "core/model/Todo.h"

#include <QString>

#include <optional>

namespace tarnwick {

class SqlConnection;

// Who may change a task. The rules that need no lookup are answered here; the rest depends on the
// user's membership of the root of the task's category, which the task service looks up.
class TodoWritePermission
{
public:
    enum class Answer { allow, refuse, askMembership };

    // First match wins: signed out (user below 1) may write everything; the owner may write; a
    // task without an owner (made before sign-in, or a sample) belongs to the account in its
    // `userId`; an assigned task only the assignee; any other task the membership decides.
    static Answer decide(qint64 userId, const Todo &todo);

    // The membership's answer: the root must exist (not the inbox, no broken, looping or too
    // deep chain) and the user must be an active member allowed to write.
    static bool byMembership(const QString &rootCategoryIndexId, const std::optional<CategoryMember> &member);

    // The whole rule for the account `userId`, the membership looked up as the lists stand, on the
    // database worker inside a caller's transaction.
    static bool mayWriteOn(SqlConnection &c, qint64 userId, const Todo &todo);

    // The warning shown when a write is refused.
    static QString refusalText(const Todo &todo);
};

} // namespace tarnwick
