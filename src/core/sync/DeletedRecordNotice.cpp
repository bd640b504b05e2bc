/*
 * Builds the deleted-record warning by putting the type's dialog label into a fixed sentence,
 * which show() passes to ToastUtil.
 */
#include "core/sync/DeletedRecordNotice.h"

#include "core/sync/SyncEntityDesc.h"
#include "core/toolkit/ToastUtil.h"

namespace tarnwick {

QString DeletedRecordNotice::text(const QString &entityType)
{
    const SyncEntityDesc *desc = SyncEntityDesc::byType(entityType);
    // A type without a descriptor gets the general word "记录".
    const QString kind = desc ? desc->dialogLabel : QStringLiteral("记录");
    return QStringLiteral("该%1已删除，修改未保存").arg(kind);
}

void DeletedRecordNotice::show(const QString &entityType)
{
    ToastUtil::showWarning(text(entityType));
}

} // namespace tarnwick
