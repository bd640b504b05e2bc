#include "SyncSessionSupport.h"

#include "core/model/CategoryEntity.h"
#include "core/sync/SyncConflictResolution.h"
#include "core/sync/SyncDownloadApply.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncV2SnapshotNormalizer.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

constexpr qint64 kSignedIn = 7;

class ServerVersionTest : public SyncSessionTest
{
protected:
    static void insert(const QString &table, const FieldMap &row) { drive(db()->insert(table, row)); }
    static ResultSet rows(const QString &sql, const QList<FieldValue> &args = {})
    {
        return drive(db()->rawQuery(sql, args));
    }
    // The record's sync state and the parent it names in `field`; none when it is not here.
    static std::optional<std::pair<qint64, QString>> stateAndParent(
        const QString &type, const QString &id, const char *field)
    {
        const SyncEntityDesc *desc = SyncEntityDesc::byType(type);
        const ResultSet r = rows(QStringLiteral("SELECT syncState, %1 FROM %2 WHERE %3 = ?")
                                     .arg(QLatin1String(field), desc->table, QLatin1String(desc->idField)),
            { id });
        if (r.isEmpty()) {
            return std::nullopt;
        }
        return std::pair(r.at(0, 0).integer(), r.at(0, 1).text());
    }
};

// What names a record, of one type, in one field.
struct NamingField
{
    const char *type;
    const char *field;
};

// A record naming its parent: the server's own (in step, on a revision), made here and never sent
// (new, no revision), or moved here under its parent and not sent yet (edited, on a revision).
enum class Naming { Own, MadeHere, MovedHere };

// The sync state a naming record is stored with.
qint64 stateOf(Naming naming)
{
    switch (naming) {
    case Naming::Own:
        return 100;
    case Naming::MadeHere:
        return 0;
    case Naming::MovedHere:
        break;
    }
    return 1;
}

// A record of `type` of this user's, titled by its id, naming `parent` in `field` (none: nothing).
FieldMap namingRecord(
    const QString &type, const QString &id, const char *field, const QString &parent, Naming kind)
{
    const SyncEntityDesc *desc = SyncEntityDesc::byType(type);
    QJsonObject json { { QString::fromLatin1(desc->idField), id }, { "syncState", stateOf(kind) },
        { "syncTime", 10 }, { "version", 1 }, { "userId", kSignedIn },
        { "serverRev", kind == Naming::MadeHere ? 0 : 3 } };
    if (field) {
        json.insert(QString::fromLatin1(field), parent);
    }
    FieldMap record = desc->normalize(FieldMap::fromJsonObject(json));
    if (record.contains(QByteArrayView("title"))) {
        record.insert(QByteArrayView("title"), id);
    }
    return record;
}

} // namespace

// The server's version of a record is taken the same way whatever brought it (a download, the
// answer 保留云端): what the server holds of the sub-tasks, tasks, sub-lists, links and marks naming
// it stays as the server has it (also one moved under it here: that move goes up as it is),
// whatever the version is. A task or sub-list made here that never reached the server leaves the
// record only where the record is gone for good, for where it can live (as an edit that goes up);
// links and marks made here stay; under a task in the trash everything stays, so that a restore
// brings it back whole.
TEST_F(ServerVersionTest, WhatNamesTheRecordIsLeftByCopyKind)
{
    const QJsonObject base { { "syncTime", 20 }, { "version", 2 }, { "server_rev", 6 } };
    struct CopyKind
    {
        const char *name;
        const char *type;
        QJsonObject fields;
        // What becomes of the record here: its sync state, none when removed.
        std::optional<qint64> state;
        // Whether what was made or moved here leaves it.
        bool released;
    };
    const QList<CopyKind> kinds {
        { "trashed-task", "todo", { { "syncState", -1 }, { "deleteTime", qint64(1'700'000'000'000) } }, -2,
            false },
        { "task-deleted-for-good", "todo", { { "syncState", -1 }, { "deleteTime", 1 } }, -2, true },
        { "task-removed", "todo", { { "syncState", -1 }, { "deleteTime", 0 } }, std::nullopt, true },
        { "live-task", "todo", { { "syncState", 100 }, { "title", "云端" } }, 100, false },
        { "deleted-list", "category", { { "syncState", -1 }, { "deleteTime", qint64(1'700'000'000'000) } },
            -2, true },
        { "deleted-tag", "tag", { { "syncState", -1 } }, std::nullopt, true },
    };
    const QList<std::pair<const char *, NamingField>> namers {
        { "todo", { "todo", "parentIndexId" } },
        { "todo", { "todo_tag", "todoIndexId" } },
        { "todo", { "trob", "todoIndexId" } },
        { "category", { "todo", "categoryIndexId" } },
        { "category", { "category", "parentIndexId" } },
        { "tag", { "todo_tag", "tagIndexId" } },
    };
    using Take = std::function<void(const QString &type, const QString &id, QJsonObject row)>;
    const QList<std::pair<const char *, Take>> paths {
        { "download",
            [](const QString &type, const QString &id, QJsonObject row) {
                row.insert(SyncEntityDesc::byType(type)->clientIdKeys.first(), id);
                drive(SyncDownloadApply::apply({ { type, QJsonArray { row } } }, kSignedIn));
            } },
        { "keep-server",
            [](const QString &type, const QString &id, QJsonObject row) {
                ASSERT_TRUE(drive(SyncConflictResolution::resolveConflictByKeepingServer(
                    id, type, SyncV2SnapshotNormalizer::normalize(row), kSignedIn, {})));
            } },
    };
    for (const auto &[path, take] : paths) {
        for (const CopyKind &kind : kinds) {
            SCOPED_TRACE(std::string(path) + " " + kind.name);
            const QString type = QString::fromLatin1(kind.type);
            const SyncEntityDesc *desc = SyncEntityDesc::byType(type);
            const QString parent = QStringLiteral("%1-%2").arg(QLatin1String(path), QLatin1String(kind.name));
            insert(desc->table, namingRecord(type, parent, nullptr, QString(), Naming::Own));
            QList<std::tuple<NamingField, Naming, QString>> named;
            for (const auto &[parentType, namer] : namers) {
                if (type != QLatin1String(parentType)) {
                    continue;
                }
                for (const Naming k : { Naming::Own, Naming::MadeHere, Naming::MovedHere }) {
                    const QString id = QStringLiteral("%1:%2:%3:%4")
                                           .arg(parent, QLatin1String(namer.type), QLatin1String(namer.field))
                                           .arg(int(k));
                    insert(SyncEntityDesc::byType(QLatin1String(namer.type))->table,
                        namingRecord(QLatin1String(namer.type), id, namer.field, parent, k));
                    named.append({ namer, k, id });
                }
            }
            QJsonObject row = base;
            for (auto it = kind.fields.begin(); it != kind.fields.end(); ++it) {
                row.insert(it.key(), it.value());
            }
            take(type, parent, row);

            const auto here = stateAndParent(type, parent, "syncState");
            EXPECT_EQ(here ? std::optional(here->first) : std::nullopt, kind.state);
            for (const auto &[namer, k, id] : named) {
                SCOPED_TRACE(id.toStdString());
                const QString namerType = QLatin1String(namer.type);
                const auto now = stateAndParent(namerType, id, namer.field);
                const bool link
                    = namerType == QLatin1String("todo_tag") || namerType == QLatin1String("trob");
                if (k != Naming::MadeHere || !kind.released || link) {
                    // As it was: what the server holds (its edit here goes up as it is), what is kept
                    // with a record that may come back, or a link or mark, which goes up as it is.
                    ASSERT_TRUE(now);
                    EXPECT_EQ(now->second, parent);
                    EXPECT_EQ(now->first, stateOf(k));
                } else {
                    ASSERT_TRUE(now);
                    EXPECT_EQ(now->second, QString()) << "left under a record deleted for good";
                    EXPECT_TRUE(now->first == 0 || now->first == 1) << "its move does not go up";
                }
            }
        }
    }
}

// A version without a revision (a server answer that named none) is taken with the mark that the
// server holds the record; one with a revision, or a deletion, drops that mark.
TEST_F(ServerVersionTest, AVersionWithoutARevisionMarksTheRecordHeld)
{
    const auto marked = [](const QString &id) {
        return count(QStringLiteral("entityId = ? AND state = 'server_held'"), { id }) == 1;
    };
    insert(QStringLiteral("Category"),
        CategoryEntity { .categoryIndexId = QStringLiteral("c"),
            .title = QStringLiteral("本机"),
            .syncState = 1,
            .syncTime = 10,
            .version = 1,
            .userId = kSignedIn }
            .toJson());
    const auto keepServer = [](const char *snapshot) {
        return drive(SyncConflictResolution::resolveConflictByKeepingServer(QStringLiteral("c"),
            QStringLiteral("category"), QJsonDocument::fromJson(snapshot).object(), kSignedIn, {}));
    };
    ASSERT_TRUE(keepServer(R"({"title":"云端","syncState":100})"));
    EXPECT_TRUE(marked(QStringLiteral("c")));
    ASSERT_TRUE(keepServer(R"({"title":"云端","syncState":100,"server_rev":4})"));
    EXPECT_FALSE(marked(QStringLiteral("c")));
    ASSERT_TRUE(keepServer(R"({"title":"云端","syncState":100})"));
    ASSERT_TRUE(keepServer(R"({"syncState":-1,"deleteTime":0})"));
    EXPECT_FALSE(marked(QStringLiteral("c")));
    EXPECT_EQ(count(), 0);
}
