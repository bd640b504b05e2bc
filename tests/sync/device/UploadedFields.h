#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tarnwick::syncharness {

// One record type as the upload sends it: its entity name, its local table and id column, the
// id key on the wire, and which of its fields reach the server.
struct UploadedType
{
    QString entity;
    QString table;
    QString localIdKey;
    QString wireIdKey;
    // When set, only these local fields are uploaded; otherwise every field but the device's own.
    QStringList onlyFields;
    // Rows flagged as sample data never leave the device.
    bool hasSampleFlag = false;
    // Deleted focus records are dropped on the device and never sent: the server keeps its copy.
    bool deletionsStayLocal = false;
};

// The eight record types in upload order.
const QList<UploadedType> &uploadedTypes();

// Whether `field` of a local row of `type` is part of what the upload sends and the server keeps.
bool isUploadedField(const UploadedType &type, const QString &field);

// A difference between the device and the server, as one line for the failure report.
struct Divergence
{
    QString entity;
    QString id;
    QString what;
};

// Compares one user's local rows (per type, all states, every column) with the server's records
// of that user (per type, the download's row format, tombstones included): a live local row must
// equal the server's live record on every uploaded field; a deleted one (-2, or gone) must be
// absent or a tombstone there; a row still waiting for upload (0, 1, -1) counts as lost. Rows in
// `keptHere` ("entity\nid": their upload given up by the user at the refusal dialog) stay on this
// device as they are and are passed over.
QList<Divergence> compareWithServer(const QHash<QString, QList<QJsonObject>> &localRows,
    const QJsonObject &serverRecords, const QSet<QString> &keptHere = {});

// The last version of a record that a device held unsent at one of its checkpoints (the moments
// before each sync run): an edit the rules may have to keep.
struct PendingEdit
{
    QString entity;
    QString id;
    QJsonObject row;
    qint64 checkpoint = 0;
};

// What excuses an edit's absence from the server.
struct EditExcuses
{
    // "entity\nid" of records whose conflict this device settled with the server's version, with
    // the checkpoint count at that moment: the edits noted up to then were overruled by the user.
    QHash<QString, qint64> keptServerAt;
    // "entity\nid" of records the server holds that this user may no longer see (a shared tree
    // the user left or was removed from): unsent edits of them go with the tree.
    QSet<QString> unseenOnServer;
    // "entity\nid" of records this user may not delete: shared roots of another user's, which
    // only their creator deletes (the server refuses the deletion and keeps the category).
    QSet<QString> undeletable;
    // "entity\nid" of every record this device still holds, in any state.
    QSet<QString> heldHere;
};

// The edits this device lost: each pending edit must have reached the server, as a mutation of
// this device (`deviceId`) applied with the edit's values, or a later upsert of this device built
// on it (a newer "syncTime"), or for a deletion a tombstone there; unless excused.
QList<Divergence> lostEdits(const QList<PendingEdit> &edits, const QString &deviceId,
    const QJsonArray &applied, const QJsonObject &serverRecords, const EditExcuses &excuses);

// The key of a record in EditExcuses.
inline QString editKey(const QString &entity, const QString &id)
{
    return entity + QLatin1Char('\n') + id;
}

// Mutations the server applied twice: the same record with the same stored data under two
// applications. `applied` is the server's log of applied mutations, in order.
QList<Divergence> appliedTwice(const QJsonArray &applied);

} // namespace tarnwick::syncharness
