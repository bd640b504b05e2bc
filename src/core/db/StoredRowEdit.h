#pragma once

#include "core/db/Batch.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/RecordUpdate.h"
#include "core/db/SqlBuilder.h"
#include "core/model/RowDecoder.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarnwick {

// An edit of one record row made from the row as it is stored when the edit is written: the row
// is read, stamped and written back in one transaction on the database worker, so nothing written
// meanwhile by anyone else (a download's deletion, an upload's answer, a conflict mark) is
// overwritten with what a read made before it said. The write is RecordUpdate's (every column,
// the server revision never lowered, the row number kept). A record without a stored row is not
// written.
class StoredRowEdit
{
public:
    // The row: its table, id column and id.
    struct Target
    {
        QString table;
        QString idColumn;
        QString id;
    };
    // The row to write, made from the row as stored. Runs on the database worker: it may use only
    // what it holds.
    template <typename R> using Stamp = std::function<R(const R &stored)>;

    // Inside the caller's transaction, on the worker: the row written; none when there was no row.
    template <typename R>
    static std::optional<R> on(SqlConnection &c, const Target &target, const Stamp<R> &stamp)
    {
        const QString where = target.idColumn + QStringLiteral(" = ?");
        const QList<FieldValue> idArg { FieldValue(target.id) };
        const ResultSet rows = c.query(SqlBuilder::select(target.table, where), idArg);
        if (rows.isEmpty()) {
            return std::nullopt;
        }
        const R stored = RowDecoder<R>(rows.columns()).decode(rows.row(0));
        R row = stamp(stored);
        // The row keeps its number whatever the caller's copy holds (a copy made by hand has none).
        row.id = stored.id;
        const FieldMap values = row.toJson();
        if (c.execute(RecordUpdate::sql(target.table, values, where), SqlBuilder::valuesOf(values) + idArg)
            == 0) {
            return std::nullopt;
        }
        return row;
    }

    // In one immediate transaction of its own, followed there by `then` (what must see the row
    // written): the row written; none when there was no row.
    template <typename R>
    static QCoro::Task<std::optional<R>> run(Target target, Stamp<R> stamp, Batch then = Batch())
    {
        std::shared_ptr<Database> db = co_await DBHelper::getDB();
        std::function<std::optional<R>(SqlConnection &)> job
            = [target = std::move(target), stamp = std::move(stamp), then = std::move(then)](SqlConnection &c) {
                  return c.immediateTransaction([&] {
                      std::optional<R> written = on<R>(c, target, stamp);
                      then.runOn(c);
                      return written;
                  });
              };
        QCoro::Task<std::optional<R>> running = db->run(std::move(job));
        editQueued();
        co_return co_await running;
    }

    // At its place in `batch`, inside the batch's transaction (it sees what the batch wrote before
    // it); counts as one changed row when written.
    template <typename R> static void addTo(Batch &batch, Target target, Stamp<R> stamp)
    {
        batch.add([target = std::move(target), stamp = std::move(stamp)](
                      SqlConnection &c) -> qint64 { return on<R>(c, target, stamp) ? 1 : 0; });
    }

    // Tests only: `hook` runs on the caller's thread each time an edit's transaction has been
    // queued and before its caller is answered, so a test can queue there what lands while the
    // edit is under way (a download, an upload's answer). An empty function removes it.
    static void setEditQueuedHookForTests(std::function<void()> hook);
    // Runs that hook: every edit of a stored row made in a transaction of its own calls it once the
    // transaction is queued.
    static void editQueued();
};

} // namespace tarnwick
