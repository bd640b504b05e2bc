/*
 * Builds the stream from a factory for a LiveQuery tied to the member table, with the DAO's count
 * query as its reader.
 */
#include "core/categories/ActiveCategoryMemberCountStream.h"

#include "core/db/CategoryMemberDao.h"

namespace tarnwick {

std::unique_ptr<ActiveCategoryMemberCountStream> makeActiveCategoryMemberCountStream()
{
    return std::make_unique<ActiveCategoryMemberCountStream>(
        QList<NotifierBase *> {}, [] { return QString(); },
        [] {
            return std::make_unique<LiveQuery<QHash<QString, qint64>>>(
                QList { ChangeHub::Table::CategoryMember },
                [] { return CategoryMemberDao::instance().queryActiveMemberCountByRootId(); });
        });
}

} // namespace tarnwick
