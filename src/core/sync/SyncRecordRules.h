#pragma once

#include <QString>

namespace tarnwick {

struct SyncEntityDesc;

// What this device knows of one record and of its rows in SyncV2PendingMutation, as the rules
// below read it.
struct SyncRecordFacts
{
    qint64 syncState = 0;
    qint64 serverRev = 0;
    // A row of the record shows that the server may hold it although this device keeps no
    // revision of it (SyncLocalRemoval::serverMayHold).
    bool serverMayHold = false;
};

// The questions every sync step asks of a record, each answered by one rule. Each rule is written
// once, as data (the sync states and revisions it looks at); the SQL forms are made from that
// data, and where a caller holds the record in hand a C++ form is made from the same data, so
// both always agree.
class SyncRecordRules
{
public:
    // Changed here and waiting for upload: new (0), edited (1) or deleted (-1). A type's upload may
    // pass over some of these (sample data, a deletion settled here): SyncEntityDesc::unsentRule.
    static bool waitsForUpload(qint64 syncState);
    static QString waitsForUploadSql(const QString &alias);

    // The server cannot hold the record of type `desc` under `alias`: new here (or edited, for a
    // type whose edits mark a new record edited), no revision of the server's, and no row of the
    // record shows that the server may hold it. With `setsAsideOne` the condition takes one
    // argument: the mutation id of the one row set aside (an empty text sets none aside).
    static QString neverStoredSql(const SyncEntityDesc &desc, const QString &alias, bool setsAsideOne);

    // The server has never stored the record, whatever its state here: no revision of the
    // server's, and no row of the record shows that the server may hold it.
    static bool unknownToServer(const SyncRecordFacts &facts);
    // The same over the rows of `desc`'s table under `alias`. With `setsAsideOne` the condition
    // takes one argument: the mutation id of the one row set aside (an empty text sets none aside).
    static QString unknownToServerSql(const SyncEntityDesc &desc, const QString &alias, bool setsAsideOne);

    // A deletion the server never saw: deleted here (-1) and unknown to the server. The types that
    // settle such a deletion here (SyncEntityDesc::dropRule) never send it; a record the server
    // holds without a revision here is no such deletion: its deletion goes up.
    static bool neverSeenDeletion(const SyncRecordFacts &facts);
    // The same over the rows of `desc`'s table under `alias`, without arguments.
    static QString neverSeenDeletionSql(const SyncEntityDesc &desc, const QString &alias);

    // The record of `desc`'s table under `alias` holds a change the server never had: unsent (new
    // or edited), or never stored there and not deleted here; but not a change the user gave up
    // and has not edited since. An SQL condition without arguments.
    static QString holdsChangeSql(const SyncEntityDesc &desc, const QString &alias);

    // The record, stamped `syncTime` and `version` here, was edited after the mutation whose payload
    // is `payloadJson` was made: its sync time or version is above the one the payload was sent
    // with ("syncTime", else "sync_time", and "version"; 0 where the payload holds none or cannot
    // be read).
    static bool isLocalNewerThanSentPayload(qint64 syncTime, qint64 version, const QString &payloadJson);
    // The same of the record under `alias` and the row of SyncV2PendingMutation under `rows`, without
    // arguments.
    static QString localNewerThanSentSql(const QString &alias, const QString &rows);

    // A row of SyncV2PendingMutation under `alias` shows that the server may hold its record
    // although this device keeps no revision of it: one in flight (a creation whose reply was lost
    // may have been applied), a conflict (the server answered with its version), the mark that
    // the server holds the record (kServerHeld), or one made on a revision (the record was on the
    // server then). A creation the server refused was not stored there. An SQL condition without
    // arguments.
    static QString serverMayHoldRowSql(const QString &alias);

    // A record of `parent`'s type under `alias` that a record naming it waits for: the upload is
    // still to send it (new or edited here, or deleted here where its type sends a deletion the
    // server never saw, as a task's) and the server has never had it (no revision); or, where its
    // type settles such a deletion here, a deletion the server never saw that is not settled yet
    // (settling it moves what names it elsewhere). Sample data aside, which the caller leaves out.
    // An SQL condition without arguments.
    static QString unsentParentSql(const SyncEntityDesc &parent, const QString &alias);

    // A record of `desc`'s type under `alias` that the server has never had (no revision) and
    // whose creation this device is still to send or awaits the answer to: its upsert is queued
    // or out. One given up, refused, or in a conflict of its own is not on its way. An SQL
    // condition without arguments.
    static QString creationOnItsWaySql(const SyncEntityDesc &desc, const QString &alias);

    // The sync state an edit leaves on a record of `desc`'s type that is in `syncState`: a
    // deletion stays a deletion (a copy read before the record was deleted, or a record moved out
    // from under one that left, is not brought back by the edit); a new record stays new where its
    // type's edits keep one new; anything else becomes edited (1).
    static qint64 editedState(const SyncEntityDesc &desc, qint64 syncState);

    // A record of `desc`'s type in `syncState` (its deletion time `deleteTime`) is gone for good:
    // deleted, but for a task moved to the trash, which a restore brings back with what is filed
    // under it. What was filed under a record gone for good has to live elsewhere.
    static bool goneForGood(const SyncEntityDesc &desc, qint64 syncState, qint64 deleteTime);
    // The record of `desc`'s table under `alias` is not gone for good. An SQL condition without
    // arguments.
    static QString notGoneForGoodSql(const SyncEntityDesc &desc, const QString &alias);

    // The state of the row that marks a record the server holds although this device keeps no
    // revision of it (a conflict answered without the server's copy resets the revision, an
    // applied change may come back without one). It is never sent; it goes with its record.
    static const QString kServerHeld;
    // The state of the row that keeps a refused change the user gave up: the upload passes the
    // record over until it is edited again, and the download writes the server's row over it.
    static const QString kGivenUp;
};

} // namespace tarnwick
