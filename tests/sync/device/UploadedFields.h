#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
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
// absent or a tombstone there; a row still waiting for upload (0, 1, -1) counts as lost.
QList<Divergence> compareWithServer(
    const QHash<QString, QList<QJsonObject>> &localRows, const QJsonObject &serverRecords);

// Mutations the server applied twice: the same record with the same stored data under two
// applications. `applied` is the server's log of applied mutations, in order.
QList<Divergence> appliedTwice(const QJsonArray &applied);

} // namespace tarnwick::syncharness
