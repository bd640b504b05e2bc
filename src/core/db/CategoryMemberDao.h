#pragma once

#include "core/model/CategoryMember.h"

#include <QCoroTask>
#include <QHash>

#include <optional>

namespace tarnwick {

class SqlConnection;

// The data-access object of table CategoryMember: memberships addressed by (categoryId,
// userId). Only refreshStream notifies.
class CategoryMemberDao
{
public:
    static CategoryMemberDao &instance();

    // Update of the pair's row; when none changed, an insert.
    QCoro::Task<void> upsert(CategoryMember member);
    // The same on the database worker, inside a caller's transaction.
    static void upsertOn(SqlConnection &c, const CategoryMember &member);
    QCoro::Task<int> update(CategoryMember member);
    QCoro::Task<qint64> insert(CategoryMember member);
    QCoro::Task<std::optional<CategoryMember>> queryOne(QString categoryId, qint64 userId);
    // The same on the database worker, inside a caller's transaction.
    static std::optional<CategoryMember> queryOneOn(SqlConnection &c, const QString &categoryId, qint64 userId);
    // Active members (state 1) per category id; categories without any have no entry.
    QCoro::Task<QHash<QString, qint64>> queryActiveMemberCountByRootId();
    QCoro::Task<qint64> queryActiveMemberCountByRootIdOne(QString categoryId);
    // The same on the database worker, inside a caller's transaction.
    static qint64 queryActiveMemberCountByRootIdOneOn(SqlConnection &c, const QString &categoryId);
    // Forgets one membership; yields the rows removed.
    QCoro::Task<int> remove(QString categoryId, qint64 userId);
    QCoro::Task<int> deleteAll();
    void refreshStream();

private:
    CategoryMemberDao() = default;
};

} // namespace tarnwick
