#pragma once

#include "core/db/ChangeHub.h"
#include "core/model/FieldMap.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarnwick {

// What the upload engine knows of one synced record type. The engine is written once over these
// descriptions; the eight types differ only in the data below.
struct SyncEntityDesc
{
    // How the selected records are put in upload order.
    enum class Order { Stored, ById, CategoryDepth, TodoOrder };
    // What becomes of a selected record that the drop rule matches.
    enum class Drop { None, Tombstone, Remove };
    // How a record becomes a mutation payload.
    enum class Payload { Whole, Todo, TodoTag };

    QString entityType {};
    QString table {};
    // The record's text id: column, field and the value of the pending row's entityId.
    QByteArray idField {};
    ChangeHub::Table stream = ChangeHub::Table::Todo;
    // The type's name in the request-failure warning, and its label in the error dialog.
    QString warningName {};
    QString dialogLabel {};
    // Where a result names the record, in the order they are read.
    QStringList clientIdKeys {};
    QStringList serverIdKeys {};

    // The upload rules, as SQL conditions over the record table under the alias r (constant
    // texts, never built from data). `selectRule`: the rows the step reads; `dropRule`: those of
    // them that are settled here and never sent (a deletion the server never saw, a deleted
    // focus record, a new link or mark naming a task this device no longer holds). A record
    // not yet sent is one that passes the first and not the second (unsentRule), so the
    // "unsynced changes" indicator and the upload answer from one table.
    QString selectRule {};
    QString dropRule {};
    // A parent a record names: the field that holds its id, and its type.
    struct ParentRef
    {
        QByteArray field;
        QString entityType;
    };
    // Every parent a record of this type names; the rules below are made from them.
    QList<ParentRef> parents {};
    // Parents that must reach the server before the record (a server may refuse a record whose
    // parent it has never stored), as SQL conditions over r: `parentWaitRule` holds while a
    // record of an earlier type that this one names (a task's category, a link's task or tag, a
    // mark's task) is still to be sent and has never reached the server, so its upload failed
    // in this run; `parentUnsentRule` while the record's parent of its own type (`parentField`)
    // is such a record, which goes in an earlier request of the run: the record waits for its
    // answer.
    QString parentWaitRule {};
    QByteArray parentField {};
    QString parentUnsentRule {};
    Drop drop = Drop::None;
    Order order = Order::Stored;
    Payload payload = Payload::Whole;
    // An edit of a record never sent marks it edited (1), as a task's does; other types keep it new
    // (0), so for them an edited record without a revision was once in step with the server.
    bool editMarksNewEdited = false;
    // Focus records are always sent as "upsert".
    bool alwaysUpsert = false;
    // A confirmed deletion keeps the row as a tombstone (-2) instead of removing it.
    bool keepsTombstone = false;
    // A deletion stamped with a time above 1 puts the record in the trash, from where it may come
    // back with what is under it (tasks); any other deletion of a record is for good.
    bool hasTrash = false;
    // Fields an applied result takes from the client snapshot besides the four sync fields.
    QList<QByteArray> appliedFields {};

    // The download: the settings key of the type's revision cursor (empty: never downloaded),
    // whether a local tombstone (-2) yields to a downloaded row of any revision (templates only
    // to a higher one), the keys read tolerantly (an integer, another number or numeric text),
    // whether the record's `ownerId` defaults to the downloading user, whether `uuid` is forced
    // to 0, and field values used when a row leaves a key out (beyond the record's defaults).
    QString cursorKey {};
    bool tombstoneYieldsToAnyRev = true;
    QList<QByteArray> tolerantKeys {};
    bool ownerDefaultsToUser = false;
    bool zeroUuid = false;
    FieldMap downloadDefaults {};

    // Decodes a row as the type's record and gives its map form in field order; throws
    // RecordDecodeError for a row of the wrong kinds.
    FieldMap (*normalize)(const FieldMap &row) = nullptr;

    // The eight types in upload order.
    static const QList<SyncEntityDesc> &all();
    // The seven downloaded record types in the order a pass applies them.
    static const QList<const SyncEntityDesc *> &downloaded();
    // The description of an entity type, or nullptr.
    static const SyncEntityDesc *byType(const QString &entityType);

    // The records of this type that have not reached the server yet, as an SQL condition over the
    // record table under the alias r: those the upload would send (its select rule holds and its
    // drop rule does not). The one definition of "not yet sent" (UnsentChanges).
    QString unsentRule() const;
};

} // namespace tarnwick
