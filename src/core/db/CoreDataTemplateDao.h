#pragma once

#include "core/model/CoreDataTemplate.h"

#include <QCoroTask>

#include <optional>

namespace tarnwick {

// The data-access object of table Template.
class CoreDataTemplateDao
{
public:
    static CoreDataTemplateDao &instance();

    QCoro::Task<qint64> insert(CoreDataTemplate record, bool notify);
    QCoro::Task<int> update(CoreDataTemplate record, bool notify);
    QCoro::Task<int> deleteByIndexId(QString templateIndexId);
    QCoro::Task<std::optional<CoreDataTemplate>> getByIndexId(QString templateIndexId);
    void refreshStream();
    // The account's templates in sync state 0 or -1, oldest row first. Templates outlive a
    // sign-out, so another account's must be left out.
    QCoro::Task<QList<CoreDataTemplate>> findNeedSync(qint64 userId);
    // The account's live templates of a kind, highest order value first, then newest row.
    QCoro::Task<QList<CoreDataTemplate>> queryActiveByType(qint64 type, qint64 userId);

private:
    CoreDataTemplateDao() = default;
};

} // namespace tarnwick
