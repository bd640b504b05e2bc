/*
 * Checks what settleForApplied does with a local record once the server has answered an uploaded
 * mutation as applied or duplicate. Each case builds a record, an answer and the sent mutation in
 * memory, settles them, and reads the outcome from the returned AppliedSettle and from the repush
 * flag of the Run. The first test walks a full table of situations, for a type that keeps
 * tombstones and one that does not. The second checks which extra snapshot fields each entity type
 * takes over. The numbers in the stamps matter, because the settlement tells a newer record from
 * an unchanged one by them.
 */
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncUploadInternal.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace tarnwick;

namespace {

// The settlement of an applied answer for every combination of what the server said, the record
// here, the mutation answered and whether the record changed since it was sent: the record's new
// state, whether another upload run is asked for at once, whether a full download is.
TEST(AppliedSettlement, EveryCombination)
{
    using namespace tarnwick::syncupload;
    using A = AppliedAnswer;
    using H = RecordHere;
    using R = AppliedRecord;
    // The first four members choose the inputs and the last three hold the expected outcome.
    struct Row
    {
        A answer;
        H here;
        bool sentDeletion;
        bool newerHere;
        // Confirmed has two outcomes: a type with tombstones keeps the record in state -2, a type
        // without them has it removed.
        R record;
        // Expected value of run.repush. Among the duplicate answers it is true exactly where the
        // record is Kept or Unconfirmed, since the server then lacks what the record here says. A
        // deletion answered by the duplicate of an upsert is such a case: the record stays deleted
        // and has to be sent again.
        bool uploadAgain;
        // Depends on the answer alone: false in the Applied rows, true in both kinds of duplicate.
        bool download;
    };
    // sent: the mutation answered was a deletion; newer: the record here changed since.
    // clang-format off
    const Row rows[] = {
        // answer              here          sent   newer  record          again  download
        { A::Applied,           H::Live,      false, false, R::InStep,      false, false },
        { A::Applied,           H::Live,      false, true,  R::Kept,        false, false },
        { A::Applied,           H::Live,      true,  false, R::InStep,      false, false },
        { A::Applied,           H::Live,      true,  true,  R::Kept,        false, false },
        { A::Applied,           H::Deleted,   false, false, R::Kept,        false, false },
        { A::Applied,           H::Deleted,   false, true,  R::Kept,        false, false },
        { A::Applied,           H::Deleted,   true,  false, R::Confirmed,   false, false },
        { A::Applied,           H::Deleted,   true,  true,  R::Confirmed,   false, false },
        { A::Applied,           H::Confirmed, false, false, R::Kept,        false, false },
        { A::Applied,           H::Confirmed, false, true,  R::Kept,        false, false },
        { A::Applied,           H::Confirmed, true,  false, R::Confirmed,   false, false },
        { A::Applied,           H::Confirmed, true,  true,  R::Confirmed,   false, false },
        { A::Duplicate,         H::Live,      false, false, R::Kept,        true,  true },
        { A::Duplicate,         H::Live,      false, true,  R::Kept,        true,  true },
        { A::Duplicate,         H::Live,      true,  false, R::InStep,      false, true },
        { A::Duplicate,         H::Live,      true,  true,  R::Kept,        true,  true },
        { A::Duplicate,         H::Deleted,   false, false, R::Kept,        true,  true },
        { A::Duplicate,         H::Deleted,   false, true,  R::Kept,        true,  true },
        { A::Duplicate,         H::Deleted,   true,  false, R::Confirmed,   false, true },
        { A::Duplicate,         H::Deleted,   true,  true,  R::Confirmed,   false, true },
        { A::Duplicate,         H::Confirmed, false, false, R::Unconfirmed, true,  true },
        { A::Duplicate,         H::Confirmed, false, true,  R::Unconfirmed, true,  true },
        { A::Duplicate,         H::Confirmed, true,  false, R::Confirmed,   false, true },
        { A::Duplicate,         H::Confirmed, true,  true,  R::Confirmed,   false, true },
        { A::DuplicateOfUpsert, H::Live,      false, false, R::InStep,      false, true },
        { A::DuplicateOfUpsert, H::Live,      false, true,  R::Kept,        true,  true },
        { A::DuplicateOfUpsert, H::Live,      true,  false, R::InStep,      false, true },
        { A::DuplicateOfUpsert, H::Live,      true,  true,  R::Kept,        true,  true },
        { A::DuplicateOfUpsert, H::Deleted,   false, false, R::Kept,        true,  true },
        { A::DuplicateOfUpsert, H::Deleted,   false, true,  R::Kept,        true,  true },
        { A::DuplicateOfUpsert, H::Deleted,   true,  false, R::Kept,        true,  true },
        { A::DuplicateOfUpsert, H::Deleted,   true,  true,  R::Kept,        true,  true },
        { A::DuplicateOfUpsert, H::Confirmed, false, false, R::Unconfirmed, true,  true },
        { A::DuplicateOfUpsert, H::Confirmed, false, true,  R::Unconfirmed, true,  true },
        { A::DuplicateOfUpsert, H::Confirmed, true,  false, R::Unconfirmed, true,  true },
        { A::DuplicateOfUpsert, H::Confirmed, true,  true,  R::Unconfirmed, true,  true },
    };
    // clang-format on

    // The rows name every combination once.
    std::set<std::tuple<A, H, bool, bool>> combinations;
    for (const Row &row : rows) {
        // The insert fails on a repeated combination, so two rows cannot give different
        // expectations for the same inputs.
        EXPECT_TRUE(combinations.insert({ row.answer, row.here, row.sentDeletion, row.newerHere }).second);
    }
    // With 36 distinct combinations out of 36 possible ones, no case is left out. A new value in
    // one of the enums needs more rows and a new factor here.
    ASSERT_EQ(combinations.size(), 3u * 3u * 2u * 2u);

    // The record here: syncTime 2000, version 3, revision 5. "Newer" is an edit made after the
    // mutation was sent (the payload is older) or, for a live record answered by a duplicate of an
    // upsert, after that upsert (its snapshot is older): both ways are settled.
    constexpr qint64 kRev = 9;
    // Differs from the 0 the record starts with, so lastModifiedBy shows whether the answer's
    // snapshot was written into the record.
    constexpr qint64 kModifiedBy = 77;
    enum class NewerBy { Payload, FirstUpsert };
    // A stamp of 2000 and 3 equals the record's own, meaning no change since; 1999 and 2 make the
    // record the newer side.
    const auto stamp = [](bool older) {
        return QJsonObject { { "syncTime", older ? 1999 : 2000 }, { "version", older ? 2 : 3 } };
    };
    const SyncEntityDesc *withTombstone = SyncEntityDesc::byType(QStringLiteral("todo"));
    const SyncEntityDesc *withoutTombstone = SyncEntityDesc::byType(QStringLiteral("tag"));
    // The Confirmed rows need one type of each kind, so the test stops if a type is unknown or its
    // tombstone setting changes.
    ASSERT_TRUE(withTombstone && withTombstone->keepsTombstone);
    ASSERT_TRUE(withoutTombstone && !withoutTombstone->keepsTombstone);
    for (const Row &row : rows) {
        // Only a live record answered by the duplicate of an upsert can be newer in both ways.
        // That holds for two rows, so the loops settle 36 * 2 + 2 * 2 = 76 cases.
        const bool twoWays = row.newerHere && row.answer == A::DuplicateOfUpsert && row.here == H::Live;
        for (const NewerBy way : { NewerBy::Payload, NewerBy::FirstUpsert }) {
            if (way == NewerBy::FirstUpsert && !twoWays) {
                continue;
            }
            for (const SyncEntityDesc *desc : { withTombstone, withoutTombstone }) {
                SCOPED_TRACE(testing::Message()
                    << "row " << (&row - rows) << ", " << desc->entityType.toStdString()
                    << (way == NewerBy::FirstUpsert ? ", newer than the first upsert" : ""));
                // These are the stored codes of the three record states: 1 live, -1 deleted, -2
                // deletion confirmed. The checks below use them too, and 100 for a record in step
                // with the server.
                const qint64 state = row.here == H::Live ? 1 : row.here == H::Deleted ? -1 : -2;
                SyncRecord record;
                // Names and values are matched by position, so both lists must keep the same
                // order. The revision starts at 5 to make the step to kRev visible.
                record.map
                    = FieldMap({ "id", "syncState", "syncTime", "version", "serverRev", "lastModifiedBy" },
                        { FieldValue(qint64(1)), FieldValue(state), FieldValue(qint64(2000)),
                            FieldValue(qint64(3)), FieldValue(qint64(5)), FieldValue(qint64(0)) });
                MutationResult result;
                result.status
                    = row.answer == A::Applied ? QStringLiteral("applied") : QStringLiteral("duplicate");
                result.appliedRev = kRev;
                if (row.answer == A::Applied) {
                    result.client = stamp(false);
                    // The snapshot spells this field last_modified_by while the record calls it
                    // lastModifiedBy, so the checks below also cover the translation of the name.
                    result.client->insert(QStringLiteral("last_modified_by"), kModifiedBy);
                } else if (row.answer == A::DuplicateOfUpsert) {
                    // Older only in the FirstUpsert pass; in the Payload pass the snapshot equals
                    // the record and the sent payload is the older one.
                    result.client = stamp(row.newerHere && way == NewerBy::FirstUpsert);
                    result.client->insert(QStringLiteral("last_modified_by"), kModifiedBy);
                } else {
                    result.client = QJsonObject {}; // an empty snapshot names no upsert
                }
                SyncV2PendingMutation sent;
                sent.mutationId = QStringLiteral("m1");
                sent.entityId = QStringLiteral("r1");
                sent.action = row.sentDeletion ? QStringLiteral("delete") : QStringLiteral("upsert");
                // The payload is the state of the record at sending time. With 1999 and 2 in it,
                // the record's 2000 and 3 count as a later edit.
                sent.payloadJson
                    = QString::fromUtf8(QJsonDocument(stamp(row.newerHere && way == NewerBy::Payload))
                                            .toJson(QJsonDocument::Compact));
                // A fresh run for each case, so that repush can only have been set by this
                // settlement.
                SyncUploadEngine::Run run;
                // The record is moved into the scope and must not be read afterwards; the checks
                // use settle.record.
                const AppliedSettle settle
                    = settleForApplied(ResultScope { *desc, &run, result, sent, std::move(record) });

                EXPECT_EQ(settle.mutationId, sent.mutationId);
                EXPECT_EQ(run.repush, row.uploadAgain);
                // Takes only the answer, so neither the record here nor the kind of mutation sent
                // can change the result.
                EXPECT_EQ(appliedAnswerAsksDownload(result), row.download);
                const bool removed = row.record == R::Confirmed && !desc->keepsTombstone;
                EXPECT_EQ(settle.remove, removed);
                // A record about to be removed has no new state to compare, so the field checks
                // are skipped.
                if (removed) {
                    continue;
                }
                // The server's revision is taken over in every remaining case, even where the
                // record is Kept because of a newer edit.
                EXPECT_EQ(settle.record.integer("serverRev"), kRev);
                EXPECT_EQ(settle.record.integer("syncConflictState"), 0);
                switch (row.record) {
                // Only the type with tombstones gets here, as the other one left the loop at the
                // removal check.
                case R::Confirmed:
                    EXPECT_EQ(settle.record.integer("syncState"), -2);
                    break;
                case R::InStep:
                    EXPECT_EQ(settle.record.integer("syncState"), 100);
                    // The answer's snapshot is written, where one came.
                    EXPECT_EQ(settle.record.integer("lastModifiedBy"),
                        row.answer == A::Duplicate ? 0 : kModifiedBy);
                    break;
                case R::Kept:
                    // The state stays whatever it was, 1, -1 or -2, and the 77 from a snapshot
                    // must not reach a record that is kept.
                    EXPECT_EQ(settle.record.integer("syncState"), state);
                    EXPECT_EQ(settle.record.integer("lastModifiedBy"), 0);
                    break;
                case R::Unconfirmed:
                    // Occurs only for records that were at -2: the confirmation is withdrawn and
                    // the record is again a deletion still to be uploaded.
                    EXPECT_EQ(settle.record.integer("syncState"), -1);
                    break;
                }
                // The record's own stamp survives each outcome; the older 1999 and 2 from a
                // payload or snapshot must not overwrite it.
                EXPECT_EQ(settle.record.integer("syncTime"), 2000);
                EXPECT_EQ(settle.record.integer("version"), 3);
            }
        }
    }
}

// An applied answer in step takes, besides the sync fields, the fields its type takes from the
// client's applied snapshot, and only those: a category its deletion time and owner, a task also
// its assignment, a template its deletion time, a tag none.
TEST(AppliedSettlement, InStepTakesTheTypesOwnFieldsFromTheSnapshot)
{
    using namespace tarnwick::syncupload;
    // The union of the fields taken by the types below. Each type is offered all five, so a field
    // taken by mistake shows up as well as one left out.
    const QByteArray fields[] = { "deleteTime", "ownerId", "assignedToUserId", "assignedByUserId", "assignedTime" };
    const struct
    {
        const char *type;
        // Fields expected to change from 0 to 77; the others must still read 0.
        QList<QByteArray> taken;
    } rows[] = {
        { "category", { "deleteTime", "ownerId" } },
        { "todo", { "deleteTime", "ownerId", "assignedToUserId", "assignedByUserId", "assignedTime" } },
        { "template", { "deleteTime" } },
        { "tag", {} },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        const SyncEntityDesc *desc = SyncEntityDesc::byType(QString::fromLatin1(row.type));
        ASSERT_NE(desc, nullptr);
        SyncRecord record;
        QList<QByteArray> keys { "id", "syncState", "syncTime", "version", "serverRev" };
        QList<FieldValue> values { FieldValue(qint64(1)), FieldValue(qint64(1)), FieldValue(qint64(2000)),
            FieldValue(qint64(3)), FieldValue(qint64(5)) };
        for (const QByteArray &field : fields) {
            keys.append(field);
            // Every field starts at 0 for every type, so that 77 can only have come from the
            // snapshot.
            values.append(FieldValue(qint64(0)));
        }
        record.map = FieldMap(keys, values);
        MutationResult result;
        result.status = QStringLiteral("applied");
        result.appliedRev = 9;
        // Snapshot, payload and record carry the same stamp, 2000 and 3. With an older payload the
        // live record would be Kept and take no fields.
        result.client = QJsonObject { { "syncTime", 2000 }, { "version", 3 } };
        for (const QByteArray &field : fields) {
            result.client->insert(QString::fromLatin1(field), 77);
        }
        SyncV2PendingMutation sent;
        sent.mutationId = QStringLiteral("m1");
        sent.entityId = QStringLiteral("r1");
        sent.action = QStringLiteral("upsert");
        sent.payloadJson = QStringLiteral(R"({"syncTime":2000,"version":3})");
        SyncUploadEngine::Run run;
        const AppliedSettle settle = settleForApplied(ResultScope { *desc, &run, result, sent, std::move(record) });
        // Confirms that the record was settled as in step, without which the field checks below
        // would say nothing about the type.
        EXPECT_EQ(settle.record.integer("syncState"), 100);
        for (const QByteArray &field : fields) {
            // For a category, deleteTime and ownerId read 77 and the three assignment fields 0;
            // for a tag all five read 0.
            EXPECT_EQ(settle.record.integer(field), row.taken.contains(field) ? 77 : 0) << field.constData();
        }
    }
}

} // namespace
