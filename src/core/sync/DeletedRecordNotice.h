#pragma once

#include <QString>

namespace tarnwick {

// What the user is told when an edit made in an editor finds that its record was deleted
// meanwhile (by another device, or here elsewhere): the record stays deleted and the edit is
// kept nowhere the user will see it.
class DeletedRecordNotice
{
public:
    // "该模板已删除，修改未保存" for a template; lists and tags name their own kind the same way.
    static QString text(const QString &entityType);
    // Shows it as a warning.
    static void show(const QString &entityType);
};

} // namespace tarnwick
