// The download run against canned pull pages served in this process (no network), with the
// database file on the disk the application keeps its data on:
// - FirstDownload: 10,000 tasks, 500 categories, 300 tags and 5,000 task-tag links into an empty
//   profile, paged as the server pages them (300 per type, 1,200 per reply). The client's CPU time
//   of all its threads (getrusage) from the start of the run to its end, per row, JSON decoding
//   of the replies included; the canned server's own CPU time (building the replies) is left out.
// - RawInsert: the same rows inserted with prepared raw SQLite statements, one transaction per
//   reply page, on the same pragmas: the floor the first download is compared with.
// - NothingChanged: a forced download of the same pages into the filled profile, where every row
//   is already at its revision.
// The summary line gives the figures and the ratio to the raw inserts.
//
// Usage: bench_sync_download [--benchmark_filter=...]

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/SqlConnection.h"
#include "core/model/CategoryEntity.h"
#include "core/model/Tag.h"
#include "core/model/Todo.h"
#include "core/model/TodoTag.h"
#include "core/net/DioManager.h"
#include "core/net/FileSecretBackend.h"
#include "core/net/NetworkChecker.h"
#include "core/net/TokenStore.h"
#include "core/shell/AppIdentity.h"
#include "core/sync/SyncV2All.h"

#include "SyncBenchSupport.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <map>

using namespace tarnwick;

namespace {

// Measures what storing one synced row costs the client in CPU time, against plain SQLite inserts
// of the same rows. One corpus, built once, feeds both sides: as JSON rows to a fake server that
// pages them by cursor, and as records to the prepared inserts. A new profile for each run points
// the application's global settings, token, database, network and client objects at a temporary
// folder and that server, and clears the global ones again before it goes. Both benchmarks leave
// their per-row figures in one shared map, which main reads after the run to print the ratio.
constexpr qint64 kDownloadBenchUser = 7;
constexpr int kPageRows = 1200;
constexpr int kTypeRows = 300;

// The rows of the profile as records (for the raw inserts) and as server rows (for the pages),
// by type, in revision order.
struct DownloadCorpus
{
    // These names key the three maps below, and their order is the order in which the raw inserts
    // write the tables.
    QStringList types { QStringLiteral("category"), QStringLiteral("todo"), QStringLiteral("tag"),
        QStringLiteral("todo_tag") };
    std::map<QString, QList<FieldMap>> records;
    std::map<QString, QList<QJsonObject>> rows;
    // Table name for each wire type. The raw inserts look it up with at(), which throws for a type
    // without an entry.
    std::map<QString, QString> tables { { QStringLiteral("category"), QStringLiteral("Category") },
        { QStringLiteral("todo"), QStringLiteral("Todo") }, { QStringLiteral("tag"), QStringLiteral("Tag") },
        { QStringLiteral("todo_tag"), QStringLiteral("TodoTag") } };
    qint64 total = 0;

    // The server form of a record: its JSON with the wire names of the sync fields.
    static QJsonObject serverRow(const FieldMap &record, const char *idKey = nullptr)
    {
        QJsonObject row;
        for (qsizetype i = 0; i < record.size(); ++i) {
            QString key = QString::fromLatin1(record.keyAt(i).toByteArray());
            if (key == QLatin1String("id") || key == QLatin1String("userId")
                || key == QLatin1String("expanded") || key == QLatin1String("isSample")
                || key == QLatin1String("syncConflictState")) {
                continue;
            }
            if (key == QLatin1String("serverRev")) {
                key = QStringLiteral("server_rev");
            } else if (key == QLatin1String("lastModifiedBy")) {
                key = QStringLiteral("last_modified_by");
            } else if (key == QLatin1String("lastModifiedDeviceId")) {
                key = QStringLiteral("last_modified_device_id");
            } else if (idKey && key == QLatin1String("todoTagIndexId")) {
                key = QString::fromLatin1(idKey);
            }
            row.insert(key, record.valueAt(i).toJson());
        }
        return row;
    }

    DownloadCorpus()
    {
        // One counter runs through all types, so categories get revisions 1 to 500, tasks 501 to
        // 10,500, tags 10,501 to 10,800 and links 10,801 to 15,800. Starting at 1 matters, because
        // a cursor of 0 has to lie below every row.
        qint64 rev = 0;
        for (int i = 0; i < 500; ++i) {
            // The first 50 categories are roots and the others hang below them, so category 123
            // has parent 23. Parents have the lower revisions and thus come no later than their
            // children. The padding to five digits must match wherever such an id is built, or the
            // reference points to nothing.
            const FieldMap r = CategoryEntity { .categoryIndexId
                = QStringLiteral("7_1735689600000_c%1").arg(i, 5, 10, QLatin1Char('0')),
                .parentIndexId = i < 50
                    ? QString()
                    : QStringLiteral("7_1735689600000_c%1").arg(i % 50, 5, 10, QLatin1Char('0')),
                .color = QStringLiteral("ff4caf50"),
                .title = QStringLiteral("清单 %1").arg(i),
                .trend = i,
                .syncState = 100,
                .syncTime = 1735689600000 + i,
                .version = 1,
                .userId = kDownloadBenchUser,
                .ownerId = kDownloadBenchUser,
                .serverRev = ++rev }
                                   .toJson();
            add(QStringLiteral("category"), r, serverRow(r));
        }
        for (int i = 0; i < 10000; ++i) {
            // Task i belongs to category i % 500, so each category gets 20 tasks. The day stays
            // within 1 to 28, which makes the date valid in every month. Every third task has
            // content, the others have a null string.
            const FieldMap r
                = Todo { .todoIndexId = QStringLiteral("7_1735689600000_t%1").arg(i, 6, 10, QLatin1Char('0')),
                      .categoryIndexId
                      = QStringLiteral("7_1735689600000_c%1").arg(i % 500, 5, 10, QLatin1Char('0')),
                      .importantLevel = i % 4,
                      .generateTime = 1735689600000 + i,
                      .trend = 10000 + i * 13,
                      .title = QStringLiteral("第%1个待办：整理本周的会议记录").arg(i),
                      .content
                      = i % 3 == 0 ? QStringLiteral("[{\"insert\":\"会议纪要与后续安排\\n\"}]") : QString(),
                      .dateYear = 2025,
                      .dateMonth = 1 + i % 12,
                      .dateDay = 1 + i % 28,
                      .syncState = 100,
                      .syncTime = 1735689600000 + i * 7,
                      .version = 1 + i % 5,
                      .userId = kDownloadBenchUser,
                      .ownerId = kDownloadBenchUser,
                      .serverRev = ++rev,
                      .lastModifiedBy = kDownloadBenchUser,
                      .lastModifiedDeviceId = QStringLiteral("another-device") }
                      .toJson();
            add(QStringLiteral("todo"), r, serverRow(r));
        }
        for (int i = 0; i < 300; ++i) {
            const FieldMap r
                = Tag { .tagIndexId = QStringLiteral("7_1735689600000_g%1").arg(i, 5, 10, QLatin1Char('0')),
                      .title = QStringLiteral("标签%1").arg(i),
                      .color = QStringLiteral("ff2196f3"),
                      .syncState = 100,
                      .syncTime = 1735689600000 + i,
                      .version = 1,
                      .userId = kDownloadBenchUser,
                      .serverRev = ++rev }
                      .toJson();
            add(QStringLiteral("tag"), r, serverRow(r));
        }
        for (int i = 0; i < 5000; ++i) {
            // Link i joins task 2i, so the last one, 4,999, names task 9,998 and no task is linked
            // twice. With pages of 300 a link can come before its task: link 200 is in the first
            // page of links, but its task 400 is in the second page of tasks.
            const FieldMap r = TodoTag { .todoTagIndexId
                = QStringLiteral("7_1735689600000_l%1").arg(i, 5, 10, QLatin1Char('0')),
                .todoIndexId = QStringLiteral("7_1735689600000_t%1").arg(i * 2, 6, 10, QLatin1Char('0')),
                .tagIndexId = QStringLiteral("7_1735689600000_g%1").arg(i % 300, 5, 10, QLatin1Char('0')),
                .syncState = 100,
                .syncTime = 1735689600000 + i,
                .version = 1,
                .userId = kDownloadBenchUser,
                .serverRev = ++rev }
                                   .toJson();
            add(QStringLiteral("todo_tag"), r, serverRow(r, "todoTagsIndexId"));
        }
    }
    // Keeps both forms of a row at the same position. Callers must add the rows of a type with
    // rising revisions, because the paging stops at the first row that doesn't fit and takes the
    // last one sent as the next cursor.
    void add(const QString &type, const FieldMap &record, const QJsonObject &row)
    {
        records[type].append(record);
        rows[type].append(row);
        ++total;
    }
};

const DownloadCorpus &downloadCorpus()
{
    // Built on the first call. Both benchmarks make that call before their timed loop, so building
    // the rows is not measured.
    static const DownloadCorpus corpus;
    return corpus;
}

// Pages the corpus as the test server does: rows above each cursor in revision order, at most
// 300 of a type and 1,200 in all, filled in the order of "priority".
class CannedPullPages : public DioManager
{
public:
    qint64 ownCpuNs = 0;
    // This time is also contained in ownCpuNs, so the extra decoding is taken off the client's
    // figure together with the rest of the server's work.
    qint64 parseNs = 0;
    int replies = 0;

protected:
    // Answers every request as a pull, whatever its path. There is no co_await between the first
    // and last clock reading, so the thread's CPU time covers this body alone.
    QCoro::Task<RawReply> exchange(Exchange exchange) override
    {
        const qint64 start = bench::threadCpuNs();
        const QJsonObject request = exchange.json.toObject();
        const QJsonObject cursors = request.value(QStringLiteral("cursor")).toObject();
        QJsonObject data;
        int budget = kPageRows;
        for (const QJsonValue &t : request.value(QStringLiteral("priority")).toArray()) {
            const QString type = t.toString();
            const auto found = downloadCorpus().rows.find(type);
            // An unknown type gets no entry in the reply at all, not an empty page.
            if (found == downloadCorpus().rows.end()) {
                continue;
            }
            // A missing cursor reads as 0 through the empty JSON objects, which means from the
            // first row on.
            const qint64 from = cursors.value(type).toObject().value(QStringLiteral("rev")).toInteger();
            QJsonArray rows;
            // If no row lies above the cursor, the client gets its own cursor back.
            qint64 next = from;
            bool more = false;
            for (const QJsonObject &row : found->second) {
                const qint64 rev = row.value(QStringLiteral("server_rev")).toInteger();
                if (rev <= from) {
                    continue;
                }
                // Tested only once a further row is found, so has_more is exact: the 300 tags fill
                // one page and still report false. With four types of 300 the budget of 1,200 is
                // just enough, 300 being left for the fourth. The 10,000 tasks need 34 pages, the
                // last with 100 rows.
                if (rows.size() >= std::min(kTypeRows, budget)) {
                    more = true;
                    break;
                }
                rows.append(row);
                next = rev;
            }
            budget -= int(rows.size());
            data.insert(type,
                QJsonObject { { QStringLiteral("rows"), rows },
                    { QStringLiteral("next_cursor"), QJsonObject { { QStringLiteral("rev"), next } } },
                    { QStringLiteral("has_more"), more } });
        }
        const QJsonObject envelope { { QStringLiteral("code"), 200 },
            { QStringLiteral("msg"), QStringLiteral("ok") }, { QStringLiteral("data"), data } };
        RawReply reply { RawReply::Kind::Ok, 200, {},
            QJsonDocument(envelope).toJson(QJsonDocument::Compact) };
        ++replies;
        // What decoding the reply alone costs (the client does the same once more): kept apart
        // so the summary can show how much of the client's time is the JSON parser's.
        const qint64 parseStart = bench::threadCpuNs();
        // The result is thrown away; only the time it takes is wanted.
        const QJsonDocument parsed = QJsonDocument::fromJson(reply.body);
        parseNs += bench::threadCpuNs() - parseStart;
        Q_UNUSED(parsed);
        ownCpuNs += bench::threadCpuNs() - start;
        co_return reply;
    }
};

QString downloadBenchDir()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // QTemporaryDir doesn't create missing parent folders, so the data folder has to exist first.
    // It replaces the XXXXXX with characters that make the name unique.
    QDir().mkpath(data);
    return data + QStringLiteral("/tarnwick-bench-XXXXXX");
}

// A signed-in profile with an empty database (schema made) in a folder on the data disk.
class DownloadProfile
{
public:
    DownloadProfile()
        : dir(downloadBenchDir())
    {
        // Each global store is reset before it is opened on the new folder, so nothing from an
        // earlier profile carries over.
        SpUtil::resetForTests();
        QCoro::waitFor(SpUtil::initAt(dir.filePath(QStringLiteral("settings.json"))));
        TokenStore::resetForTests();
        QCoro::waitFor(
            TokenStore::init(std::make_unique<FileSecretBackend>(dir.filePath(QStringLiteral("a.json"))),
                std::make_unique<FileSecretBackend>(dir.filePath(QStringLiteral("b.json")))));
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        // Opening the database here keeps the making of the schema out of the timed part.
        QCoro::waitFor(DBHelper::getDB());
        NetworkChecker::setInstance(&network);
        DioManager::setInstance(&server);
        QCoro::waitFor(SpUtil::putString(QStringLiteral("device_id"), QStringLiteral("bench-device")));
        QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), kDownloadBenchUser));
        QCoro::waitFor(TokenStore::setToken(QStringLiteral("bench-token")));
    }
    ~DownloadProfile()
    {
        // The global pointers are cleared in this body because it runs before the members are
        // destroyed; later they would point to a dead server and network. The database is reset
        // here too, before the temporary folder is removed.
        DioManager::setInstance(nullptr);
        NetworkChecker::setInstance(nullptr);
        SyncV2All::resetSchedulerForTests();
        DBHelper::resetForTests();
    }
    QString dbPath() const { return dir.filePath(QStringLiteral("tarnwick.db")); }

    QTemporaryDir dir;
    ScopedProviderContainer providers;
    bench::AlwaysOnline network;
    CannedPullPages server;
};

// Microseconds per row under the keys first, parse, unchanged and raw. A key is missing when the
// filter left its benchmark out.
std::map<std::string, double> g_downloadUsPerRow;

qint64 countTodos()
{
    // COUNT(*) gives one row even for an empty table, so reading cell 0, 0 needs no check.
    return QCoro::waitFor([]() -> QCoro::Task<qint64> {
        const auto db = co_await DBHelper::getDB();
        const ResultSet rows = co_await db->rawQuery(QStringLiteral("SELECT COUNT(*) FROM Todo"));
        co_return rows.at(0, 0).integer();
    }());
}

void BM_FirstDownload(benchmark::State &state)
{
    const qint64 rows = downloadCorpus().total;
    for (auto _ : state) {
        state.PauseTiming();
        auto profile = std::make_unique<DownloadProfile>();
        state.ResumeTiming();
        const qint64 start = bench::processCpuNs();
        QCoro::waitFor(SyncV2All::pull(false));
        // The server is new with this profile, so its counter started at 0 and can be subtracted
        // whole.
        const qint64 cpu = bench::processCpuNs() - start - profile->server.ownCpuNs;
        state.PauseTiming();
        // Nanoseconds to microseconds, then per row of all types: 158,000,000 ns over 15,800 rows
        // would be 10 us.
        g_downloadUsPerRow["first"] = double(cpu) / 1000.0 / double(rows);
        state.counters["cpu_us_per_row"] = g_downloadUsPerRow["first"];
        state.counters["replies"] = profile->server.replies;
        // Has to be read before the second pull, which adds its own replies to the same counter.
        g_downloadUsPerRow["parse"] = double(profile->server.parseNs) / 1000.0 / double(rows);
        state.counters["json_parse_us_per_row"] = g_downloadUsPerRow["parse"];
        state.counters["tasks_stored"] = double(countTodos());

        // The same pages again: every row is already at its revision.
        const qint64 again = bench::processCpuNs();
        // The counter already holds the first run's time, so only its growth from here on is
        // subtracted. The library's timer is paused throughout this second pull and its own
        // reported time covers the first one alone.
        const qint64 serverBefore = profile->server.ownCpuNs;
        QCoro::waitFor(SyncV2All::pull(true));
        const qint64 unchanged = bench::processCpuNs() - again - (profile->server.ownCpuNs - serverBefore);
        g_downloadUsPerRow["unchanged"] = double(unchanged) / 1000.0 / double(rows);
        state.counters["unchanged_cpu_us_per_row"] = g_downloadUsPerRow["unchanged"];
        profile.reset();
        state.ResumeTiming();
    }
}

void BM_RawInsert(benchmark::State &state)
{
    const DownloadCorpus &corpus = downloadCorpus();
    for (auto _ : state) {
        state.PauseTiming();
        auto profile = std::make_unique<DownloadProfile>();
        const QString path = profile->dbPath();
        // The profile was needed for its schema; the application's database is let go before the
        // raw connection opens the same file.
        DBHelper::resetForTests();
        std::unique_ptr<SqlConnection> connection = SqlConnection::open(path);
        sqlite3 *db = connection->handle();
        state.ResumeTiming();
        const qint64 start = bench::processCpuNs();
        // The rows in the order the pages bring them, one transaction per page of 1,200.
        int inPage = 0;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const QString &type : corpus.types) {
            const QList<FieldMap> &records = corpus.records.at(type);
            QStringList names;
            // Columns are named from the first record and values bound by position, so all records
            // of a type must have the same fields in the same order.
            for (const QByteArray &key : records.first().keys()) {
                names.append(QString::fromLatin1(key));
            }
            QString marks;
            for (qsizetype i = 0; i < names.size(); ++i) {
                // Three columns give "?,?,?".
                marks += i ? QStringLiteral(",?") : QStringLiteral("?");
            }
            const QByteArray sql = QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                       .arg(corpus.tables.at(type), names.join(QLatin1Char(',')), marks)
                                       .toUtf8();
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
            for (const FieldMap &record : records) {
                for (qsizetype i = 0; i < record.size(); ++i) {
                    const FieldValue &v = record.valueAt(i);
                    // SQLite numbers parameters from 1, fields count from 0.
                    const int at = int(i) + 1;
                    if (v.isInteger()) {
                        sqlite3_bind_int64(stmt, at, v.integer());
                    } else if (v.isText()) {
                        const QByteArray utf8 = v.text().toUtf8();
                        // SQLite must copy the text, since utf8 is gone before the statement is
                        // stepped.
                        sqlite3_bind_text(stmt, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                    } else {
                        // sqlite3_reset keeps the bindings, so without this a row would take over
                        // the previous row's value.
                        sqlite3_bind_null(stmt, at);
                    }
                }
                sqlite3_step(stmt);
                sqlite3_reset(stmt);
                // The count runs on across types: the first transaction holds 500 categories and
                // 700 tasks. The 15,800 rows make 13 full transactions, and the COMMIT after the
                // loop writes the last 200.
                if (++inPage == kPageRows) {
                    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                    inPage = 0;
                }
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        const qint64 cpu = bench::processCpuNs() - start;
        state.PauseTiming();
        g_downloadUsPerRow["raw"] = double(cpu) / 1000.0 / double(corpus.total);
        state.counters["cpu_us_per_row"] = g_downloadUsPerRow["raw"];
        // Closed before the profile removes the folder with the database file.
        connection.reset();
        profile.reset();
        state.ResumeTiming();
    }
}

} // namespace

// One fixed iteration, as the library would otherwise choose the number of runs itself, each with
// a new profile to fill.
BENCHMARK(BM_FirstDownload)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInsert)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    // Logging stays off unless the variable is set, even to an empty value, so that its cost
    // doesn't enter the figures.
    LogUtil::setEnabled(qEnvironmentVariableIsSet("TARNWICK_BENCH_LOG"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // count() comes first because operator[] would add a missing key with 0. Checking "first" also
    // covers "parse" and "unchanged", which are set in the same iteration.
    if (g_downloadUsPerRow.count("first") && g_downloadUsPerRow.count("raw")
        && g_downloadUsPerRow["raw"] > 0) {
        std::printf(
            "download of %lld rows: %.2f us/row first, %.2f us/row unchanged, raw inserts %.2f us/row, "
            "ratio %.2f; parsing the replies' JSON alone %.2f us/row\n",
            static_cast<long long>(downloadCorpus().total), g_downloadUsPerRow["first"],
            g_downloadUsPerRow["unchanged"], g_downloadUsPerRow["raw"],
            g_downloadUsPerRow["first"] / g_downloadUsPerRow["raw"], g_downloadUsPerRow["parse"]);
    }
    DBHelper::resetForTests();
    return 0;
}
