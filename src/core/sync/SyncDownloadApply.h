#pragma once

#include "core/db/ChangeHub.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarnwick {

class SqlConnection;
struct SyncEntityDesc;

// What applying the rows of one record type did, for the log line and for tests.
struct SyncApplyCounts
{
    int rows = 0;
    int inserted = 0;
    int updated = 0;
    int deleted = 0;
    // Inserted, updated and deleted notes (tasks of type 3).
    int noteInserted = 0;
    int noteUpdated = 0;
    int noteDeleted = 0;
    int skippedConflict = 0;
    int skippedServerRev = 0;
    // Left alone because this device holds changes of the record it has not sent yet.
    int skippedUnsent = 0;
    // Rows refused as unreadable or out of range, and statements the table refused.
    int rejected = 0;
    int failed = 0;
    // Downloaded tags stored under another title because a local tag held theirs.
    int renamed = 0;
    int statements() const { return inserted + updated + deleted; }
};

// Writes the downloaded rows of one pass of a download run into the local tables: the seven
// record types, in the fixed order categories, tasks, tags, task-tag links, key-task marks,
// summaries, templates, all in one transaction with prepared statements, so a pass is stored
// whole or not at all. The one engine serves every type through its SyncEntityDesc.
//
// Per row: a local record in conflict, or holding changes not yet sent (syncState 0, 1, -1), is
// left alone, so a download never replaces an edit the user made here; the next upload carries
// the revision it was made on and the server reports the conflict. Only a change the user gave up
// after a refusal (and has not edited since) yields: the server's row is written over it. A row
// that is unreadable or out of range (a field of the wrong kind, a sync state other than 100 or
// -1, no revision) is logged and passed over; so is a row the table refuses by a constraint. A
// downloaded tag whose title another local tag holds is stored under a free title ("标题 (2)")
// and uploaded as a rename, so it is never lost and links never point at a missing tag. Any other
// database failure rolls the pass back and fails it.
class SyncDownloadApply
{
public:
    struct Outcome
    {
        // By entity type, for the types that had rows.
        QHash<QString, SyncApplyCounts> counts;
        // The tables that got at least one statement (their change stream fires once).
        QList<ChangeHub::Table> changed;
        // Lines for the log, written by the caller on its own thread.
        QStringList logLines;
        QStringList warningLines;
        // Records made or moved here under one the server deleted for good left it and go up.
        bool uploadAsked = false;
        // Lists taken as gone for good, which the pages showing them leave.
        QStringList goneLists;
    };

    // Applies `rowsByType` (entity type -> the chunk's "rows") for `userId`; `nowMs` stamps the
    // renamed tags. Runs on the database worker; throws DbError when the pass cannot be stored,
    // and SyncSessionEnded (nothing written) when the sync epoch is no longer `epoch` or a
    // sign-out is under way once its transaction has begun.
    static Outcome applyPass(SqlConnection &connection, const QHash<QString, QJsonArray> &rowsByType,
        qint64 userId, qint64 nowMs, qint64 epoch);

    // The same from the UI thread, for the session current at the call: one database job, then
    // the change streams of the tables written and the log lines.
    static QCoro::Task<Outcome> apply(QHash<QString, QJsonArray> rowsByType, qint64 userId);

    // `count` placeholders "?" joined by ","; "NULL" below 1.
    static QString _inPlaceholders(int count);
};

} // namespace tarnwick
