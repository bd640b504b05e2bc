/*
 * Turns template inserts, edits and deletions into stamped rows. An insert writes a prepared copy
 * through the DAO, while update and remove hand StoredRowEdit a stamping function that it runs
 * against the stored row, so a stale copy cannot overwrite what the row gained meanwhile. Both
 * then refresh the DAO's stream themselves.
 */
#include "core/categories/CoreDataTemplateRepository.h"

#include "core/base/Clock.h"
#include "core/db/CoreDataTemplateDao.h"
#include "core/sync/EditStamp.h"
#include "core/sync/SyncEntityDesc.h"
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
    // Taken from the stamped copy, because the caller's record may have carried no id.
    co_return stamped.templateIndexId;
}

QCoro::Task<int> CoreDataTemplateRepository::update(CoreDataTemplate record)
{
    static const SyncEntityDesc &templates = *SyncEntityDesc::byType(QStringLiteral("template"));
    // The target must be built before the next statement moves the record into the stamp.
    StoredRowEdit::Target row = EditStamp::rowOf(templates, record.templateIndexId);
    StoredRowEdit::Stamp<CoreDataTemplate> stamp
        = [given = std::move(record)](const CoreDataTemplate &stored) { return stampedEdit(given, stored); };
    QCoro::Task<std::optional<CoreDataTemplate>> writing
        = StoredRowEdit::run(std::move(row), std::move(stamp));
    const std::optional<CoreDataTemplate> written = co_await writing;
    const bool stands = EditStamp::stands(templates, written);
    CoreDataTemplateDao::instance().refreshStream();
    co_return stands ? 1 : 0;
}

CoreDataTemplate CoreDataTemplateRepository::stampedEdit(
    CoreDataTemplate given, const CoreDataTemplate &stored)
{
    CoreDataTemplate row = EditStamp::keepingStored(std::move(given), stored);
    // A state of 1, for example, falls back to 0, while -1 stays, so a late edit cannot revive a
    // deleted template.
    if (row.syncState >= 0) {
        row.syncState = 0;
    }
    row.version = TrendMath::add(row.version, 1);
    return row;
}

QCoro::Task<int> CoreDataTemplateRepository::remove(CoreDataTemplate record)
{
    static const SyncEntityDesc &templates = *SyncEntityDesc::byType(QStringLiteral("template"));
    StoredRowEdit::Target row = EditStamp::rowOf(templates, record.templateIndexId);
    // The clock is read here, once, so deleteTime is the moment of the request and not of the
    // write.
    StoredRowEdit::Stamp<CoreDataTemplate> stamp
        = [given = std::move(record), now = Clock::instance().nowMs()](const CoreDataTemplate &stored) {
              CoreDataTemplate marked = EditStamp::keepingStored(given, stored);
              marked.syncState = -1;
              marked.version = TrendMath::add(marked.version, 1);
              marked.deleteTime = now;
              return marked;
          };
    QCoro::Task<std::optional<CoreDataTemplate>> marking
        = StoredRowEdit::run(std::move(row), std::move(stamp));
    // A written row is enough here; update also asks EditStamp::stands, because its edit may land
    // on a row that stays deleted.
    const bool marked = (co_await marking).has_value();
    CoreDataTemplateDao::instance().refreshStream();
    co_return marked ? 1 : 0;
}

} // namespace tarnwick
