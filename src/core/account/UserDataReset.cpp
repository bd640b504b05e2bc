/*
 * Counts and deletes an account's local rows and sets its download state back. One table list
 * drives the count, both deletions and the change notices, so they stay in step when a table is
 * added. Both deletions fill a Batch and pass it to commitReset, which commits it whole and then
 * tells the watchers. The cursors live in the settings store, outside that transaction, so callers
 * reset them separately after the rows are gone.
 */
#include "core/account/UserDataReset.h"

#include "core/base/SpUtil.h"
#include "core/db/Batch.h"
#include "core/db/ChangeHub.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/ResultSet.h"
#include "core/sync/UnsentChanges.h"

namespace tarnwick {

namespace {
// One table to empty. A missing stream means no notice after the commit, and a null entity type
// leaves the table out of the unsent count.
struct ResetTable
{
    const char *name;
    std::optional<ChangeHub::Table> stream;
    // The table's entity type in sync; none for memberships, which are never uploaded.
    const char *entityType;
};

// In the order sign-out empties them. Memberships have no change stream of their own and no
// sync state; templates are never emptied.
const ResetTable kResetTables[] = {
    { "Todo", ChangeHub::Table::Todo, "todo" },
    { "Category", ChangeHub::Table::Category, "category" },
    { "Trob", ChangeHub::Table::Trob, "trob" },
    { "Tag", ChangeHub::Table::Tag, "tag" },
    { "CategoryMember", std::nullopt, nullptr },
    { "TodoTag", ChangeHub::Table::TodoTag, "todo_tag" },
    { "Summary", ChangeHub::Table::Summary, "summary" },
    { "Tomato", ChangeHub::Table::Tomato, "tomato" },
};

// Kept out of the list above because its rows are deleted by user even when the other tables are
// emptied completely.
const QString kPendingMutationTable = QStringLiteral("SyncV2PendingMutation");

QCoro::Task<void> commitReset(Batch batch)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<QList<qint64>> task = db->commit(std::move(batch));
    co_await task;
    // Reached only when the commit succeeded, since a failure leaves through the exception above;
    // watchers that read again therefore find the rows gone.
    for (const ResetTable &table : kResetTables) {
        if (table.stream) {
            ChangeHub::instance().notify(*table.stream);
        }
    }
}
} // namespace

QCoro::Task<qint64> UserDataReset::countUnsentChanges(qint64 userId)
{
    QStringList types;
    // Seven of the eight tables have an entity type, so seven types are counted; CategoryMember is
    // skipped.
    for (const ResetTable &table : kResetTables) {
        if (table.entityType) {
            types << QString::fromLatin1(table.entityType);
        }
    }
    QCoro::Task<qint64> count = UnsentChanges::count(userId, std::move(types));
    co_return co_await count;
}

QCoro::Task<void> UserDataReset::emptyAll(qint64 userId)
{
    Batch batch;
    for (const ResetTable &table : kResetTables) {
        // No condition is given, so the rows of every user go, including those made while signed
        // out.
        batch.remove(QLatin1String(table.name));
    }
    // With nobody signed in the id is -1, and no pending upload is deleted.
    if (userId > 0) {
        batch.remove(kPendingMutationTable, QStringLiteral("userId = ?"), { userId });
    }
    co_await commitReset(batch);
}

QCoro::Task<void> UserDataReset::removeUserRows(qint64 userId)
{
    Batch batch;
    for (const ResetTable &table : kResetTables) {
        // The same tables as in emptyAll, but filtered by user: eight deletions here and one for
        // the pending uploads form a single batch.
        batch.remove(QLatin1String(table.name), QStringLiteral("userId = ?"), { userId });
    }
    batch.remove(kPendingMutationTable, QStringLiteral("userId = ?"), { userId });
    co_await commitReset(batch);
}

QCoro::Task<bool> UserDataReset::resetDownloadCursors()
{
    static const char *const zeroKeys[] = { "last_pull_time_todo_20241227",
        "last_pull_time_category_20241227", "last_pull_time_trob_20241227", "last_pull_time_tag_20241227",
        "last_pull_time_todo_tag_20241227", "last_pull_time_summary_20250726",
        "last_pull_rev_category_member_20260214", "last_pull_rev_category_v2_20260204",
        "last_pull_rev_todo_v2_20260204", "last_pull_rev_tag_v2_20260204",
        "last_pull_rev_todo_tag_v2_20260204", "last_pull_rev_trob_v2_20260204",
        "last_pull_rev_summary_v2_20260204", "last_pull_rev_template_v2_20260515" };
    static const char *const firstPullKeys[] = { "is_first_pull_todo_20241227",
        "is_first_pull_category_20241227", "is_first_pull_trob_20241227", "is_first_pull_tag_20241227",
        "is_first_pull_todo_tag_20241227", "is_first_pull_summary_20250726" };
    bool stored = true;
    for (const char *key : zeroKeys) {
        QCoro::Task<std::optional<bool>> save = SpUtil::saveData<qint64>(QString::fromLatin1(key), 0);
        const std::optional<bool> ok = co_await save;
        // The write is awaited before this line, so one failure does not skip the remaining keys:
        // if 1 of the 20 fails, the other 19 are still tried and the result is false. A missing
        // answer counts as a failure.
        stored = stored && ok.value_or(false);
    }
    // These flags go back to 1, not to 0 like the cursors above.
    for (const char *key : firstPullKeys) {
        QCoro::Task<std::optional<bool>> save = SpUtil::saveData<qint64>(QString::fromLatin1(key), 1);
        const std::optional<bool> ok = co_await save;
        stored = stored && ok.value_or(false);
    }
    co_return stored;
}

} // namespace tarnwick
