// The upload of edited tasks against canned server replies in this process (no network), with the
// database file on the disk the application keeps its data on:
// - Upload/N: N tasks edited (rows stamped "changed" beforehand), then the client's CPU time of
//   all its threads (getrusage) from the first upload intent to the last result taken, per task;
//   the canned replies' own CPU time is left out. The summary line after the run gives the ratio
//   of the per-task times at 10,000 and 1,000.
// - EditOneTask/signedIn|guest: one field of one task of a 10,000-task profile changed through
//   the task service, call to completion, median of 200, signed in with sync on and as a guest.
// - FirstUploadOfATree: the first upload of 200 new lists holding 5,000 new tasks nested three deep
//   (each task made before its sub-tasks), against the test server of tests/server started for the
//   run (Node.js and its packages, scripts/install-node-deps.sh) in its strict mode, which refuses a
//   record whose parent it never stored: the mutate requests made (at most ceil(n/50) + 3 for the
//   tasks when every request of a pass is full), the mutations they carried and the wall time of
//   the run, server included. Skipped with a message when the server cannot be started.
//
// Usage: bench_sync_upload [--benchmark_filter=...]   (e.g. 'BM_Upload/1000/' for one size)

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/SqlBuilder.h"
#include "core/db/SqlConnection.h"
#include "core/model/CategoryEntity.h"
#include "core/net/ApiConfig.h"
#include "core/net/DioManager.h"
#include "core/net/FileSecretBackend.h"
#include "core/net/NetworkChecker.h"
#include "core/net/TokenStore.h"
#include "core/shell/AppIdentity.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"
#include "core/sync/SyncV2PendingIntentService.h"
#include "core/tasks/CoreDataService.h"

#include "SyncBenchSupport.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

using namespace tarnwick;

namespace {

constexpr qint64 kBenchUser = 7;

// Answers every mutation as applied, as the server would, and keeps count of its own CPU time so
// it can be left out of the client's.
class CannedServer : public DioManager
{
public:
    qint64 ownCpuNs = 0;
    qint64 revision = 1000;
    int mutations = 0;

protected:
    QCoro::Task<RawReply> exchange(Exchange exchange) override
    {
        const qint64 start = bench::threadCpuNs();
        QJsonArray results;
        if (exchange.path == QLatin1String("/sync/v2/mutate")) {
            for (const QJsonValue &v :
                exchange.json.toObject().value(QStringLiteral("mutations")).toArray()) {
                const QJsonObject item = v.toObject();
                const QJsonObject payload = item.value(QStringLiteral("payload")).toObject();
                QJsonObject result { { QStringLiteral("mutation_id"),
                                         item.value(QStringLiteral("mutation_id")) },
                    { QStringLiteral("status"), QStringLiteral("applied") },
                    { QStringLiteral("applied_rev"), ++revision } };
                if (item.value(QStringLiteral("action")).toString() == QLatin1String("upsert")) {
                    result.insert(QStringLiteral("clientAppliedSnapshot"),
                        QJsonObject {
                            { QStringLiteral("todoIndexId"), payload.value(QStringLiteral("todoIndexId")) },
                            { QStringLiteral("syncTime"), payload.value(QStringLiteral("syncTime")) },
                            { QStringLiteral("version"), payload.value(QStringLiteral("version")) },
                            { QStringLiteral("last_modified_by"), kBenchUser },
                            { QStringLiteral("last_modified_device_id"), QStringLiteral("bench-device") },
                            { QStringLiteral("ownerId"), kBenchUser }, { QStringLiteral("deleteTime"), 0 },
                            { QStringLiteral("assignedToUserId"), 0 },
                            { QStringLiteral("assignedByUserId"), 0 },
                            { QStringLiteral("assignedTime"), 0 } });
                }
                results.append(result);
                ++mutations;
            }
        }
        const QJsonObject envelope { { QStringLiteral("code"), 200 },
            { QStringLiteral("msg"), QStringLiteral("ok") }, { QStringLiteral("data"), results } };
        RawReply reply { RawReply::Kind::Ok, 200, {},
            QJsonDocument(envelope).toJson(QJsonDocument::Compact) };
        ownCpuNs += bench::threadCpuNs() - start;
        co_return reply;
    }
};

QString benchTodoId(int i)
{
    return QStringLiteral("7_1735689600000_t%1").arg(i, 6, 10, QLatin1Char('0'));
}

// A folder template beside the application's own data (so on the same disk).
QString onDataDisk()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(data);
    return data + QStringLiteral("/tarnwick-bench-XXXXXX");
}

// The rows of a new profile, written straight into its database before the application opens it.
using ProfileRows = std::function<void(SqlConnection &db)>;

// `tasks` synced tasks.
ProfileRows syncedTasks(int tasks)
{
    return [tasks](SqlConnection &db) {
        for (int i = 0; i < tasks; ++i) {
            const FieldMap row = Todo { .todoIndexId = benchTodoId(i),
                .importantLevel = i % 3,
                .generateTime = 1735689600000 + i,
                .trend = 10000 + i * 13,
                .title = QStringLiteral("第%1个待办：整理本周的会议记录").arg(i),
                .syncState = 100,
                .syncTime = 1735689600000 + i * 7,
                .version = 1,
                .userId = kBenchUser,
                .ownerId = kBenchUser,
                .serverRev = 1 + i }
                                     .toJson();
            db.execute(SqlBuilder::insert(QStringLiteral("Todo"), row, ConflictAlgorithm::Ignore),
                SqlBuilder::valuesOf(row));
        }
    };
}

// A signed-in profile (settings, token, database) in a folder on the application's data disk,
// with `tasks` synced tasks, or the rows `fill` writes.
class SyncProfile
{
public:
    explicit SyncProfile(int tasks)
        : SyncProfile(syncedTasks(tasks))
    {
    }
    explicit SyncProfile(const ProfileRows &fill)
        : dir(onDataDisk())
    {
        SpUtil::resetForTests();
        QCoro::waitFor(SpUtil::initAt(dir.filePath(QStringLiteral("settings.json"))));
        TokenStore::resetForTests();
        QCoro::waitFor(
            TokenStore::init(std::make_unique<FileSecretBackend>(dir.filePath(QStringLiteral("a.json"))),
                std::make_unique<FileSecretBackend>(dir.filePath(QStringLiteral("b.json")))));
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        QCoro::waitFor(DBHelper::getDB());
        DBHelper::resetForTests();
        auto db = SqlConnection::open(dir.filePath(QStringLiteral("tarnwick.db")));
        db->execute(QStringLiteral("BEGIN"));
        fill(*db);
        db->execute(QStringLiteral("COMMIT"));
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        QCoro::waitFor(DBHelper::getDB());
        ApiConfig config;
        config.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        config.signingConstant = QStringLiteral("BENCHCONSTANT0123456789ABCDEFG");
        ApiConfig::setCurrent(config);
        NetworkChecker::setInstance(&network);
        DioManager::setInstance(&server);
        SyncV2IntentEnqueueService::setInstance(&intents);
        signIn(true);
    }
    ~SyncProfile()
    {
        DioManager::setInstance(nullptr);
        NetworkChecker::setInstance(nullptr);
        SyncV2IntentEnqueueService::setInstance(nullptr);
        SyncV2All::resetSchedulerForTests();
        DBHelper::resetForTests();
    }

    void signIn(bool signedIn)
    {
        QCoro::waitFor(SpUtil::putString(QStringLiteral("device_id"), QStringLiteral("bench-device")));
        QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), signedIn ? kBenchUser : -1));
        QCoro::waitFor(TokenStore::setToken(signedIn ? QStringLiteral("bench-token") : QString()));
    }

    // Marks the first `count` tasks edited, as the task service leaves an edited row.
    void editTasks(int count)
    {
        const QString sql
            = QStringLiteral("UPDATE Todo SET syncState = 1, version = version + 1, "
                             "syncTime = syncTime + 1, title = title || '（改）' WHERE id <= ?");
        QCoro::waitFor([](QString statement, QList<FieldValue> args) -> QCoro::Task<void> {
            const auto db = co_await DBHelper::getDB();
            co_await db->rawUpdate(statement, args);
        }(sql, { qint64(count) }));
    }

    QTemporaryDir dir;
    ScopedProviderContainer providers;
    bench::AlwaysOnline network;
    CannedServer server;
    SyncV2PendingIntentService intents;
};

// The test server of tests/server, started in a state folder of its own for as long as it lives;
// `base` stays empty when it could not be started.
class TestServer
{
public:
    TestServer()
    {
        const QString launch = QStringLiteral(TARNWICK_TEST_SERVER_DIR "/launch.js");
        if (QProcess::execute(QStringLiteral("node"), { launch, QStringLiteral("start"), state.path() })
            != 0) {
            return;
        }
        QFile port(state.filePath(QStringLiteral("port")));
        if (port.open(QIODevice::ReadOnly)) {
            base = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(port.readAll().trimmed());
        }
    }
    ~TestServer()
    {
        if (!base.isEmpty()) {
            QProcess::execute(QStringLiteral("node"),
                { QStringLiteral(TARNWICK_TEST_SERVER_DIR "/launch.js"), QStringLiteral("stop"),
                    state.path() });
        }
    }
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    // Calls one of the server's test-only control endpoints ("/__test/...").
    QJsonObject control(const QString &path, const QJsonObject &args)
    {
        return QCoro::waitFor(
            [](QNetworkAccessManager *network, QUrl url, QByteArray body) -> QCoro::Task<QJsonObject> {
                QNetworkRequest request(url);
                request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
                QNetworkReply *reply = network->post(request, body);
                co_await qCoro(reply).waitForFinished();
                const QByteArray answer = reply->readAll();
                reply->deleteLater();
                co_return QJsonDocument::fromJson(answer).object();
            }(&network, QUrl(base + path), QJsonDocument(args).toJson(QJsonDocument::Compact)));
    }

    QTemporaryDir state;
    QString base;
    QNetworkAccessManager network;
};

// The real client, counting the mutate requests it makes.
class CountingDio : public DioManager
{
public:
    int mutateRequests = 0;

protected:
    QCoro::Task<RawReply> exchange(Exchange exchange) override
    {
        if (exchange.path == QLatin1String("/sync/v2/mutate")) {
            ++mutateRequests;
        }
        QCoro::Task<RawReply> sending = DioManager::exchange(std::move(exchange));
        co_return co_await sending;
    }
};

constexpr int kTreeLists = 200;
constexpr int kTreeTasksPerList = 25;
constexpr int kTreeDepth = 3;

// New lists, each with new tasks in chains three deep made parent first (a task, its sub-task,
// that one's sub-task, then the next chain), as a first upload finds them after a guest's data
// passed to the user.
void newTree(SqlConnection &db)
{
    for (int l = 0; l < kTreeLists; ++l) {
        const QString list = QStringLiteral("7_1735689600000_l%1").arg(l, 4, 10, QLatin1Char('0'));
        const FieldMap category = CategoryEntity { .categoryIndexId = list,
            .title = QStringLiteral("清单 %1").arg(l),
            .syncState = 0,
            .syncTime = 1735689600000 + l,
            .version = 1,
            .userId = kBenchUser,
            .ownerId = kBenchUser }
                                      .toJson();
        db.execute(SqlBuilder::insert(QStringLiteral("Category"), category, ConflictAlgorithm::None),
            SqlBuilder::valuesOf(category));
        QString parent;
        for (int t = 0; t < kTreeTasksPerList; ++t) {
            const int i = l * kTreeTasksPerList + t;
            const FieldMap row = Todo { .todoIndexId = benchTodoId(i),
                .parentIndexId = t % kTreeDepth == 0 ? QString() : parent,
                .categoryIndexId = list,
                .title = QStringLiteral("第%1个待办").arg(i),
                .syncState = 0,
                .syncTime = 1735689600000 + i,
                .version = 1,
                .userId = kBenchUser,
                .ownerId = kBenchUser }
                                     .toJson();
            db.execute(SqlBuilder::insert(QStringLiteral("Todo"), row, ConflictAlgorithm::None),
                SqlBuilder::valuesOf(row));
            parent = benchTodoId(i);
        }
    }
}

std::map<int, double> g_uploadUsPerTask;
std::map<std::string, double> g_editMedianUs;

void BM_Upload(benchmark::State &state)
{
    const int tasks = int(state.range(0));
    double usPerTask = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto profile = std::make_unique<SyncProfile>(tasks);
        profile->editTasks(tasks);
        // How many database calls the upload makes, for reading the figure (the count costs one
        // increment a call).
        qint64 calls = 0;
        Database::setAccessHookForTests([&calls] { ++calls; });
        state.ResumeTiming();
        const qint64 start = bench::processCpuNs();
        QCoro::waitFor([](int n, QString entity) -> QCoro::Task<void> {
            for (int i = 0; i < n; ++i) {
                const QString id = benchTodoId(i);
                co_await SyncV2IntentEnqueueService::instance().enqueueUpsert(id, entity);
            }
            co_await SyncV2All::push();
        }(tasks, QStringLiteral("todo")));
        const qint64 cpu = bench::processCpuNs() - start - profile->server.ownCpuNs;
        state.PauseTiming();
        Database::setAccessHookForTests({});
        state.counters["db_calls_per_task"] = double(calls) / tasks;
        usPerTask = double(cpu) / 1000.0 / tasks;
        state.counters["cpu_us_per_task"] = usPerTask;
        state.counters["mutations_answered"] = profile->server.mutations;
        profile.reset();
        state.ResumeTiming();
    }
    g_uploadUsPerTask[tasks] = usPerTask;
}

void BM_EditOneTask(benchmark::State &state)
{
    const bool signedIn = state.range(0) == 1;
    static std::unique_ptr<SyncProfile> profile;
    if (!profile) {
        profile = std::make_unique<SyncProfile>(10000);
    }
    profile->signIn(signedIn);
    double median = 0;
    for (auto _ : state) {
        std::vector<qint64> samples;
        for (int i = 0; i < 200; ++i) {
            std::optional<Todo> task
                = QCoro::waitFor(CoreDataService::instance().queryCoreDataWithIndexId(benchTodoId(i * 37)));
            task->title = QStringLiteral("改名 %1").arg(i);
            QElapsedTimer timer;
            timer.start();
            QCoro::waitFor(CoreDataService::instance().update(*task));
            samples.push_back(timer.nsecsElapsed());
        }
        std::sort(samples.begin(), samples.end());
        median = double(samples[samples.size() / 2]) / 1000.0;
        state.counters["median_us"] = median;
    }
    g_editMedianUs[signedIn ? "signedIn" : "guest"] = median;
    if (!signedIn) {
        profile.reset();
    }
}

void BM_FirstUploadOfATree(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TestServer server;
        if (server.base.isEmpty()) {
            state.SkipWithError("the test server could not be started (node, scripts/install-node-deps.sh)");
            return;
        }
        auto profile = std::make_unique<SyncProfile>(&newTree);
        ApiConfig config;
        config.baseUrl = QUrl(server.base);
        // The test server's own test-only signing constant.
        config.signingConstant = QStringLiteral("TESTCONSTANT0123456789ABCDEFGH");
        ApiConfig::setCurrent(config);
        CountingDio client;
        client.setOptions({ .retryDelaysMs = {} });
        DioManager::setInstance(&client);
        server.control(
            QStringLiteral("/__test/user"), { { "userId", kBenchUser }, { "token", "bench-token" } });
        server.control(QStringLiteral("/__test/sync/mode"),
            { { "deviceId", "bench-device" }, { "strictParents", true } });
        state.ResumeTiming();
        QElapsedTimer wall;
        wall.start();
        QCoro::waitFor(SyncV2All::push());
        const double ms = double(wall.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        const QJsonObject applied
            = server.control(QStringLiteral("/__test/sync/applied"), { { "userId", kBenchUser } });
        state.counters["mutate_requests"] = client.mutateRequests;
        state.counters["mutations_applied"]
            = double(applied.value(QStringLiteral("applied")).toArray().size());
        state.counters["refused"] = double(applied.value(QStringLiteral("refused")).toArray().size());
        state.counters["wall_ms"] = ms;
        std::printf("first upload of %d lists and %d tasks %d deep: %d mutate requests (bound %d), %.0f ms\n",
            kTreeLists, kTreeLists * kTreeTasksPerList, kTreeDepth, client.mutateRequests,
            (kTreeLists + 49) / 50 + (kTreeLists * kTreeTasksPerList + 49) / 50 + kTreeDepth, ms);
        DioManager::setInstance(nullptr);
        profile.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Upload)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
// Signed in first: the guest run ends the shared profile.
BENCHMARK(BM_EditOneTask)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstUploadOfATree)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    LogUtil::setEnabled(qEnvironmentVariableIsSet("TARNWICK_BENCH_LOG"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_uploadUsPerTask.count(1000) && g_uploadUsPerTask.count(10000) && g_uploadUsPerTask[1000] > 0) {
        std::printf("upload: %.2f us/task at 1,000, %.2f us/task at 10,000, ratio %.2f\n",
            g_uploadUsPerTask[1000], g_uploadUsPerTask[10000],
            g_uploadUsPerTask[10000] / g_uploadUsPerTask[1000]);
    }
    if (g_editMedianUs.count("signedIn") && g_editMedianUs.count("guest") && g_editMedianUs["guest"] > 0) {
        std::printf(
            "one task edit, median of 200: %.1f us signed in with sync, %.1f us as a guest, ratio %.2f\n",
            g_editMedianUs["signedIn"], g_editMedianUs["guest"],
            g_editMedianUs["signedIn"] / g_editMedianUs["guest"]);
    }
    DBHelper::resetForTests();
    return 0;
}
