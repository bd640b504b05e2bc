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
    // A row of the record (other than the one a caller sets aside) shows that the server may hold
    // it although this device keeps no revision of it (serverMayHoldRow).
    bool serverMayHold = false;
    // The record's change is one the user gave up after a refusal, and the record has not been
    // edited since.
    bool givenUpUnchanged = false;
};

// The three questions every sync step asks of a record, each answered by one rule. Each rule is
// written once, as data (the sync states and revisions it looks at); the C++ form answers for a
// record in hand and the SQL form is made from the same data, so both always agree.
class SyncRecordRules
{
public:
    // Changed here and waiting for upload: new (0), edited (1) or deleted (-1). A type's upload may
    // pass over some of these (sample data, a deletion settled here): SyncEntityDesc::unsentRule.
    static bool waitsForUpload(qint64 syncState);
    static QString waitsForUploadSql(const QString &alias);

    // The server cannot hold the record of type `desc`: new here (or edited, for a type whose
    // edits mark a new record edited), no revision of the server's, and no row of the record shows
    // that the server may hold it.
    static bool neverStored(const SyncEntityDesc &desc, const SyncRecordFacts &facts);
    // The same over the rows of `desc`'s table under `alias`, as an SQL condition with one
    // argument: the mutation id of the one row set aside (an empty text sets none aside).
    static QString neverStoredSql(const SyncEntityDesc &desc, const QString &alias);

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

    // The record holds a change the server never had: unsent (new or edited), or never stored
    // there and not deleted here; but not a change the user gave up and has not edited since.
    static bool holdsChange(const SyncRecordFacts &facts);
    // The same over the rows of `desc`'s table under `alias`, as an SQL condition without
    // arguments.
    static QString holdsChangeSql(const SyncEntityDesc &desc, const QString &alias);

    // Whether a row of SyncV2PendingMutation shows that the server may hold its record although
    // this device keeps no revision of it: one in flight (a creation whose reply was lost may have
    // been applied), a conflict (the server answered with its version), the mark that the server
    // holds the record (kServerHeld), or one made on a revision (the record was on the server
    // then). A creation the server refused was not stored there.
    static bool serverMayHoldRow(const QString &state, qint64 baseRev);
    // The same over the rows under `alias`, as an SQL condition without arguments.
    static QString serverMayHoldRowSql(const QString &alias);

    // The state of the row that marks a record the server holds although this device keeps no
    // revision of it (a conflict answered without the server's copy resets the revision, an
    // applied change may come back without one). It is never sent; it goes with its record.
    static const QString kServerHeld;
};

} // namespace tarnwick
