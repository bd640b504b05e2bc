#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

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
// absent or a tombstone there; a row still waiting for upload (0, 1, -1) counts as lost, whatever
// the server said to it.
QList<Divergence> compareWithServer(
    const QHash<QString, QList<QJsonObject>> &localRows, const QJsonObject &serverRecords);

// The key of a record in the sets and maps below ("entity\nid").
inline QString editKey(const QString &entity, const QString &id)
{
    return entity + QLatin1Char('\n') + id;
}

// One edit of this device, as recorded right after it was made: the record, the order of the
// recording, the row's edit stamp and the values of the uploaded fields it changed. "(live)" is
// among them when the edit made the record (false: deleted here) or brought it back (true).
// `vanished`: the row left the device outright in a look right after an edit of the user's.
struct RecordedEdit
{
    QString entity;
    QString id;
    qint64 seq = 0;
    qint64 syncTime = 0;
    QJsonObject fields;
    bool vanished = false;
    QJsonObject toJson() const;
    static RecordedEdit fromJson(const QJsonObject &object);
};

// The pseudo-field of a record's existence in RecordedEdit::fields.
inline const QString &liveField()
{
    static const QString key = QStringLiteral("(live)");
    return key;
}

// What this device last saw of each record ("entity\nid" -> row), so the next look tells its
// own edits from what downloads brought.
using SeenRows = QHash<QString, QJsonObject>;

// Tasks and categories that left this device while a copy of the user's own, under a new id, came
// in their place: a shared record kept for a change the server could not take under its old id
// (the user lost the shared list). The copy is known by what it keeps: a new row of the user's
// (unsent, or last stored by this device), made by no edit of the user's, with the title of a row
// that left; of several such rows the one that agrees on the most fields a copy keeps.
struct KeptCopies
{
    // "entity\nid" -> the row as last seen, of every record whose row left the device, and the
    // order in which they left.
    QHash<QString, std::pair<qint64, QJsonObject>> gone;
    // "entity\nid" of a record that left -> the id of its copy.
    QHash<QString, QString> copyOf;
};

// Whether `field` of a task or category is one a kept copy sets anew instead of keeping: its id,
// place (list, parent, order), owner, assignee, repeat series and stamps.
bool isPlaceOfCopy(const QString &field);

// The edits this device made since `seen` was taken: a row whose edit stamp (syncTime, version)
// moved while it is unsent here (0, 1, -1), settled as deleted (-2) or was last stored by this
// device (`deviceId`), which a download of another device's change never is; a settled row whose
// stamp went back took an older version from the server, no edit. With `byUser` (a look right
// after the user's own edit) a row that is gone was deleted by the user (a record the server never had is
// removed at once); otherwise a download or a clean-up removed it, which is no edit of the user's. Updates
// `seen`, and numbers the edits from `*seq`. Notes in `copies` every row that left and the kept
// copies that came (`madeByUser`: the ids of the records the user made, never a copy).
// `givenUp` holds "entity\nid" of records whose refused change the user gave up: their next settled
// change is the server's version coming back, no edit (the row may name this device, which made
// the server's version); the key goes at that change, or at an unsent one (an edit of the user's).
QList<RecordedEdit> detectEdits(SeenRows *seen, const QHash<QString, QList<QJsonObject>> &rows,
    const QString &deviceId, qint64 *seq, bool byUser, KeptCopies *copies, const QSet<QString> &madeByUser,
    QSet<QString> *givenUp);

// The server's account of one user's mutations: every applied one and every refusal, each with
// the data it carried and its place in one order ("at").
struct ServerLog
{
    QJsonArray applied;
    QJsonArray refused;
};

// What excuses an edit's absence from the server, beyond what the server's log shows.
struct EditExcuses
{
    // "entity\nid" -> the number of edits recorded when this device settled a conflict of the
    // record with the server's version: the edits up to then were overruled by the user.
    QHash<QString, qint64> keptServerAt;
    // "entity\nid" -> the stamps (syncTime, version) of the versions of this device the user
    // was shown when keeping the server's: an edit in one of them was overruled too, though it
    // was noted only after the choice (it landed while the question was being put).
    QMultiHash<QString, std::pair<qint64, qint64>> keptServerOver;
    // "entity\nid" of shared roots this user no longer belongs to: the list itself goes from the
    // device with the membership, and a change of it that had not reached the server with it.
    QSet<QString> lostRoots;
    // "entity\nid" of records the server keeps that this user can no longer see (a shared tree
    // the user lost): their deletion here stands while this device holds them no more, and links
    // and marks of such a task go with it.
    QSet<QString> unseen;
    // "entity\nid" of a record that left this device -> the id of its kept copy (KeptCopies).
    QHash<QString, QString> copyOf;
    // "entity\nid" of a record that left this device -> its row as last seen here (KeptCopies).
    QHash<QString, QJsonObject> leftRows;
    // "entity\nid" of records whose creation the user gave up after a refusal: the server never
    // had them, and what was made under one lives elsewhere (its list or parent overruled).
    QSet<QString> givenUpCreations;
    // Mutation id -> the number of edits recorded when the user closed the question about its
    // refusal without pressing a button, and pressed none about it since: closing gives nothing up,
    // so what the mutation carried up to then must reach the server, refusal or not. The mark is
    // the mutation's: another change of the record is settled by its own answer.
    QHash<QString, qint64> closedUnanswered;
    // Mutation ids whose refused change the user gave up (放弃): what the mutation carried is
    // settled, whatever becomes of the record afterwards (it leaves with a shared list, a kept copy
    // takes its place); whether the record then holds the server's version is checked on its own.
    // A creation given up (the server never held the record) takes what was made or moved under
    // it elsewhere, as givenUpCreations.
    QSet<QString> givenUpMutations;
};

// Whether the upload asks the user about a refusal of a record of `entity` with `code` (重试 or
// 放弃), rather than telling of it (a move put back, a list placed where it cannot be) or asking in
// its own way (an assignment withdrawn).
bool isAskedAbout(const QString &entity, qint64 code);

// The mutation a question of the upload is about, from the server's log of refusals (`refused`,
// each with its message and request), this device's id and the mutations in flight here when the
// question is open: of this device's refusals that the upload asks about with the question's
// `content` (the message, or "错误码：" and the code) and whose mutation is still in flight, the
// first of the latest request (the results are taken in order, and one answered leaves flight).
// `named` ("entity\nid", or empty) is the record the message names. Empty when none fits.
QString mutationAskedAbout(const QJsonArray &refused, const QString &deviceId, const QSet<QString> &inFlight,
    const QString &content, const QString &named);

// What the user answered to refusals of no special meaning, as the device noted it.
struct RefusalAnswers
{
    // "entity\nid" -> the number of edits recorded when the user gave a refused edit of the
    // record up (放弃).
    QHash<QString, qint64> givenUpAt;
    // "todo\nid" of tasks the user made in a new list after retrying (重试) its refused creation.
    QSet<QString> madeAfterRefusal;
};

// The refusals the user answered that did not end as answered: a record whose refused edit was
// given up and not edited since must equal the server's row, settled; a task made in a list after
// its creation was refused must be on the server (under its id or its kept copy's), unless the
// user deleted it (here, or on another device: the server's last change of it) or no longer sees
// it. `server` is every record of the server, of every user; `log` the account of this device's
// (`deviceId`) mutations and the others'.
QList<Divergence> refusalsUnsettled(const RefusalAnswers &answers, const QList<RecordedEdit> &edits,
    const QString &deviceId, const ServerLog &log, const QJsonObject &server,
    const QHash<QString, QList<QJsonObject>> &local, const EditExcuses &excuses);

// The edits this device lost. A deletion needs only that the record is deleted on the server; any
// edit of a record whose last change on the server is another device's deletion was overruled by
// it. Otherwise an edit is kept, field by field (its existence included), when a later edit of
// this device changed the field again or deleted the record; or a mutation of this device carrying
// the field's value, made on the edit (its syncTime not older), was applied and the server holds
// the value still or a later applied mutation changed it; or the server holds the value anyway; or
// the user kept the server's version; or the server refused a mutation carrying that value and
// the user gave it up (放弃), or it was a move the server refuses as such (put back): settled by
// that answer, whatever became of the record since; or the server refused that value and the
// record here now equals the server's row, settled (its refused part undone), unless the question
// about that refusal was closed without a button; or, gone from this device with a shared list the
// user lost, it left settled, holding a value of the field the server held (the refused part undone
// before the list went); a move into a list the user lost since, which the record here has left,
// was overruled by the loss; a move under a record whose creation was given up, likewise.
// A refusal alone settles nothing: a change held here, unsent, is lost. The edits of a record that
// left the device for a kept copy are kept when the copy holds their values (a field the copy sets
// anew excepted) and the copy's own edits reach the server; a deletion never comes back as a copy.
// `server` is every record of the server, of every user; `local` this device's rows.
QList<Divergence> lostEdits(const QList<RecordedEdit> &edits, const QString &deviceId, const ServerLog &log,
    const QJsonObject &server, const QHash<QString, QList<QJsonObject>> &local, const EditExcuses &excuses);

// Conflicts a device alone on its account was asked about that nobody made: the only writer
// besides this device is a copy of its own upload that the server held and applied after the
// retry of that mutation was refused, or another device whose change the server applied (the
// schedule's stand-in for one). Any other conflict met alone is a fault of the upload, except for
// a record in `withoutRevision` ("entity\nid"): held here in step without a revision, as rows from
// before revisions were kept, its change names none and meets whatever the server holds.
// `asked` holds "entity\nid" of each record asked about.
QList<Divergence> conflictsWithoutAWriter(const QStringList &asked, const QString &deviceId,
    const ServerLog &log, const QSet<QString> &withoutRevision = {});

// A record the server held under another (a task in a list; a sub-task, tag link or key-task mark
// of a task) when a change of that other record was given up here, and that nobody has changed
// since: a give-up takes the server's version of the record itself and leaves what the server
// holds under it as it is. `why` names the give-up for the report.
struct HeldUnder
{
    QString entity;
    QString id;
    QString field;
    QString parentId;
    bool live = true;
    QString why;
};

// The records of `held` that the server no longer holds as it did: gone, deleted or brought back,
// or moved from under their parent. `server` is every record of the server.
QList<Divergence> heldUnderChanged(const QList<HeldUnder> &held, const QJsonObject &server);

// Mutations the server applied twice: the same record with the same stored data under two
// applications. `applied` is the server's log of applied mutations, in order.
QList<Divergence> appliedTwice(const QJsonArray &applied);

} // namespace tarnwick::syncharness
