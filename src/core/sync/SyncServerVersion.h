#pragma once

#include "core/db/ChangeHub.h"
#include "core/model/FieldMap.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tarnwick {

class SqlConnection;
struct SyncEntityDesc;

// Takes the server's version of a record here, whatever brought it: a download page (also the
// download from revision 0 that follows a change given up without the server's copy), the answer
// 保留云端 to a conflict, or the copy that came with a refusal the user gave up. Every path writes
// the record, settles its mutations and the marks of what the server holds, and leaves what names
// the record, in one transaction and by the same rules:
// - the record: a deletion that keeps no row (a task or list removed outright, any other type's
//   deletion) removes it; a task or list deleted otherwise stays as a tombstone (-2, a task in the
//   trash with its deletion time); anything else is written in step with the server (100);
// - the marks: a version with a revision, or a removal, drops the mark that the server holds the
//   record without a revision here; a version without one sets that mark, so nothing here ever
//   takes the record for one the server never had;
// - what names it: what the server holds of its sub-tasks, sub-lists, tasks, links and marks stays
//   as the server has it (an edit made here goes up as it is). Where the record is gone for good
//   (any deletion but a task's move to the trash), a task or sub-list made under it (or moved there)
//   here that never reached the server leaves it for where it can live (a sub-task to the top
//   level, a task or sub-list where ParentPlacement::listAfterOn places it, as an edit of its own
//   that goes up); links and marks made here stay and go up as they are. Under a task in the trash everything stays with it, as
//   the server's own do, so that a restore brings it all back.
class SyncServerVersion
{
public:
    // How the rows of one type are written: the statements and where the forced fields sit. Made
    // once per type (and set of kept fields) by the caller.
    struct Writer
    {
        const SyncEntityDesc *desc = nullptr;
        // The record's fields in order; the values of a version follow this order.
        FieldMap::Keys keys;
        qsizetype idAt = -1, expandedAt = -1, userIdAt = -1, serverRevAt = -1, syncStateAt = -1,
                  syncTimeAt = -1, versionAt = -1, conflictAt = -1, titleAt = -1;
        // The fields an update writes, in the order of its "?" marks (the id follows them).
        QList<qsizetype> updatedAt;
        QString insertSql;
        QString updateSql;
        QString deleteSql;
        // The arguments of an update, a buffer kept from row to row.
        mutable QList<FieldValue> args;
        // Fields an update leaves as they are here (besides the row number): how this copy shows
        // the record (`expanded`), whether it is sample data.
        static Writer make(const SyncEntityDesc &desc, const QList<QByteArray> &keptHere);
    };

    // The server's version of one record.
    struct Version
    {
        QString id;
        // The record's fields in the writer's order, read from the server's row; the fields the
        // taking forces (user, revision, sync and conflict state, row number) are set by it, which
        // may move the values out. Unused for a deletion that keeps no row.
        QList<FieldValue> values;
        // The server's sync state: 100, or -1 for a deletion (a focus record's is written as it is).
        qint64 state = 100;
        // The server's revision; below 1 when the version carries none.
        qint64 rev = 0;
        qint64 deleteTime = 0;
    };

    // What the taking is to settle besides the record, and how it may write.
    struct Settle
    {
        // Whether the record's row is here; none: read it in the transaction.
        std::optional<bool> present;
        // Write only over the record as it was read (its syncTime and version): an edit made here
        // since is neither overwritten nor settled.
        std::optional<std::pair<qint64, qint64>> asRead;
        // The mutations the version settles (a conflict, a refused change, a change given up).
        QStringList mutationIds;
        // The record's change still to be sent is settled too (an answer to a conflict).
        bool pendingToo = false;
        // Whether the record may carry a mark (that the server holds it without a revision here,
        // or that its change was given up): false only where the caller knows it carries none.
        bool mayBeMarked = true;
    };

    enum class Outcome {
        Written, // the version is stored (in step, or a tombstone)
        Removed, // the version is a deletion that keeps no row: the row is gone
        NotInserted, // a new row the table refused (its id came twice in one reply)
        ChangedSince, // the record was edited here since it was read: nothing written
        Gone, // the record left this device since it was read: only its mutations were settled
    };

    // What the taking did beside the record, for the caller to report after its transaction.
    struct Effects
    {
        // The tables written besides the record's own.
        QList<ChangeHub::Table> changed;
        // Something was moved out from under the record and goes up.
        bool uploadAsked = false;
        // Lists taken as gone for good (removed or deleted): the pages showing them leave them
        // (CategoryService::leaveGoneLists).
        QStringList goneLists;
        // Downloaded tags stored under another title because a local tag held theirs.
        int renamed = 0;
        QStringList logLines;
        QStringList warningLines;
    };

    // Whether a deletion of `desc`'s type with `deleteTime` keeps no row here: any deletion of a
    // type without tombstones, a task's or list's removal outright (deletion time 0).
    static bool keepsNoRow(const SyncEntityDesc &desc, qint64 state, qint64 deleteTime);

    // Takes `version` of `writer`'s type for `userId`, inside the caller's transaction (runs on the
    // worker). `nowMs` stamps what it changes beside the record.
    static Outcome takeOn(SqlConnection &c, const Writer &writer, Version &version, const Settle &settle,
        qint64 userId, qint64 nowMs, Effects &effects);

    // Where a taking of fields filed the record instead of a list the server's values name.
    struct Refiled
    {
        // "" for the inbox (a list: the top level).
        QString listId;
        QString title;
    };

    // The server's values of some of a record's fields (`fields`: where the server keeps a record
    // whose move it refused), taken over the record only as it was read (`asRead`: its syncTime and
    // version), inside the caller's transaction (runs on the worker). Nothing else of the record
    // changes: its sync state, revision and marks stay, for the rest of its change still goes up.
    // But a list they name that is gone for good here (a task's list, a list's parent) is not
    // written back, for nothing is to live under it: the record goes where a record filed under that
    // list goes (ParentPlacement::listAfterOn), as a stamped edit of its own that goes up after the
    // rest of the change, and `refiled` says where. Written (also when `fields` is empty: the record
    // is as it was read), ChangedSince (edited here since: nothing written), or Gone (no longer here).
    static Outcome takeFieldsOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id,
        const FieldMap &fields, std::pair<qint64, qint64> asRead, qint64 userId, qint64 nowMs,
        std::optional<Refiled> &refiled);

    // The server's version of a record as a snapshot under the local field names (normalised),
    // taken in one immediate transaction of its own; then the tables are notified and what moved
    // goes up. `keptHere`: the fields an update leaves as they are here. Throws RecordDecodeError for
    // a snapshot value of the wrong kind, before anything is written.
    static QCoro::Task<Outcome> takeSnapshot(QString entityId, QString entityType, QJsonObject snapshot,
        qint64 userId, Settle settle, QList<QByteArray> keptHere);
};

} // namespace tarnwick
