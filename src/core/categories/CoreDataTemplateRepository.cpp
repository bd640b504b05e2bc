#include "core/categories/CoreDataTemplateRepository.h"

#include "core/base/Clock.h"
#include "core/db/CoreDataTemplateDao.h"
#include "core/tasks/TrendMath.h"
#include "core/toolkit/GenerateUtil.h"

namespace tarnwick {

CoreDataTemplateRepository &CoreDataTemplateRepository::instance()
{
    static CoreDataTemplateRepository repository;
    return repository;
}

QCoro::Task<QString> CoreDataTemplateRepository::insert(CoreDataTemplate record)
{
    const CoreDataTemplate stamped = record.copyWith({
        .templateIndexId
        = record.templateIndexId.isEmpty() ? GenerateUtil::generateIndexId() : record.templateIndexId,
        .trend = record.trend == 0 ? Clock::instance().nowMs() : record.trend,
        .serverRev = 0,
        .lastModifiedBy = 0,
        .lastModifiedDeviceId = QString(),
        .syncConflictState = 0,
    });
    QCoro::Task<qint64> inserting = CoreDataTemplateDao::instance().insert(stamped, true);
    co_await inserting;
    co_return stamped.templateIndexId;
}

QCoro::Task<int> CoreDataTemplateRepository::update(CoreDataTemplate record)
{
    const CoreDataTemplate stamped
        = record.copyWith({ .syncState = 0, .version = TrendMath::add(record.version, 1) });
    QCoro::Task<int> updating = CoreDataTemplateDao::instance().update(stamped, true);
    co_return co_await updating;
}

QCoro::Task<int> CoreDataTemplateRepository::remove(CoreDataTemplate record)
{
    const CoreDataTemplate marked = record.copyWith({
        .syncState = -1,
        .version = TrendMath::add(record.version, 1),
        .deleteTime = Clock::instance().nowMs(),
    });
    QCoro::Task<int> updating = CoreDataTemplateDao::instance().update(marked, true);
    co_return co_await updating;
}

} // namespace tarnwick
