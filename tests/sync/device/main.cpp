// One device of the sync fault harness: a process with its own profile (settings, token, database
// file), signed in as a test-server user, that makes a seeded series of edits, uploads them while
// the server misbehaves as the schedule says, and then checks that the server holds what it holds.
// Exit status 0 when the device and the server agree, 1 with the differences on stderr, 2 for a
// broken set-up. tests/sync/harness.js runs many of them against one server.
//
// With --serve the device takes its steps one line at a time from the harness (edits, sync runs,
// faults, sharing, settling, the final check) and answers each with one JSON line, so that two
// devices can be interleaved; conflicts are then settled by a seeded choice through the conflict
// step's prompter.

#include "DeviceScript.h"
#include "UploadedFields.h"

#include "common/Drive.h"
#include "common/TestEnvironment.h"
#include "core/base/FakeClock.h"
#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/categories/CategoryService.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/DbError.h"
#include "core/model/CategoryEntity.h"
#include "core/net/ApiConfig.h"
#include "core/net/DioManager.h"
#include "core/net/NetworkChecker.h"
#include "core/net/TokenStore.h"
#include "core/sync/CategorySharingException.h"
#include "core/sync/CategorySharingService.h"
#include "core/sync/SyncAll.h"
#include "core/sync/SyncConflictResolution.h"
#include "core/sync/SyncUploadUi.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingIntentService.h"
#include "core/sync/SyncV2PendingMutationDao.h"
#include "core/sync/TaskQueueUtils.h"
#include "core/toolkit/ToastUtil.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

using namespace tarnwick;
using namespace tarnwick::syncharness;

namespace {

// The network is always there; the server's faults are what fails.
class DeviceNetwork : public NetworkChecker
{
public:
    QCoro::Task<Answer> check() override { co_return Answer { true, QStringLiteral("harness"), QString() }; }
};

struct DeviceOptions
{
    QString server;
    quint64 seed = 1;
    qint64 userId = 0;
    QString profile;
    // "faults": server faults during the edits; "dbfaults": every database access of an upload
    // run failed in turn; "kill": the process ends itself in the middle of an upload run.
    QString mode = QStringLiteral("faults");
    bool resume = false;
    bool verbose = false;
    // Two-device schedules: steps come from the harness; the device's name ends its device id;
    // the user's token is the harness's (both devices of one user share it); the other user of
    // a shared category, whose view holds what this user may have lost.
    bool serve = false;
    QString name;
    QString token;
    qint64 peerUserId = 0;
};

QString deviceIdOf(const DeviceOptions &o)
{
    return o.name.isEmpty() ? QStringLiteral("harness-device-%1").arg(o.seed)
                            : QStringLiteral("harness-device-%1-%2").arg(o.seed).arg(o.name);
}

// Each named device of a schedule edits and chooses by a random series of its own.
quint64 scriptSeedOf(const DeviceOptions &o)
{
    quint64 seed = o.seed;
    for (const QChar c : o.name) {
        seed = seed * 131 + c.unicode();
    }
    return seed;
}

// --- the server's control endpoints ----------------------------------------------------------

QCoro::Task<QJsonObject> controlCall(QNetworkAccessManager *network, QUrl url, QJsonObject args)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = network->post(request, QJsonDocument(args).toJson(QJsonDocument::Compact));
    co_await qCoro(reply).waitForFinished();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    co_return QJsonDocument::fromJson(answer).object();
}

class ServerControl
{
public:
    explicit ServerControl(QString base)
        : m_base(std::move(base))
    {
    }
    QJsonObject call(const QString &path, const QJsonObject &args)
    {
        return test::drive(controlCall(&m_network, QUrl(m_base + path), args));
    }

private:
    QString m_base;
    QNetworkAccessManager m_network;
};

// --- running work on the fake clock ----------------------------------------------------------

// Runs `task` to its end. Every 20 ms of real time with no database call out, the fake clock
// moves 2.5 s on, so time-outs, retry delays and debounces fire without costing real seconds
// (a request the server holds times out after two of them).
template <typename T> T pump(FakeClock &clock, QCoro::Task<T> task)
{
    bool done = false;
    auto watched = [](QCoro::Task<T> inner, bool *flag) -> QCoro::Task<T> {
        struct Finish
        {
            bool *flag;
            ~Finish() { *flag = true; }
        } finish { flag };
        co_return co_await std::move(inner);
    }(std::move(task), &done);
    QEventLoop loop;
    QTimer tick;
    tick.setSingleShot(true);
    bool ticked = false;
    QObject::connect(&tick, &QTimer::timeout, [&ticked] { ticked = true; });
    while (!done) {
        ticked = false;
        tick.start(20);
        while (!done && !ticked) {
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (!done && detail::workerCallsInFlight.load() == 0) {
            clock.advance(2500);
        }
    }
    return test::drive(std::move(watched));
}

// Waits until no sync run is under way, waiting or asked for: twice in a row the queue is idle
// with no upload waiting even after the debounce has had time to fire.
QCoro::Task<void> untilSyncIdle(FakeClock *clock)
{
    int quiet = 0;
    while (quiet < 2) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        TaskQueueUtils &queue = SyncV2All::syncQueue();
        if (queue.isRunning() || queue.waitingCount() > 0 || SyncV2All::pushRequestedWhileBusy()) {
            quiet = 0;
            continue;
        }
        clock->advance(SyncV2All::kDebounceMs + 1);
        ++quiet;
    }
}

// --- what the device holds -------------------------------------------------------------------

QHash<QString, QList<QJsonObject>> localRowsOf(qint64 userId)
{
    QHash<QString, QList<QJsonObject>> out;
    const std::shared_ptr<Database> db = test::drive(DBHelper::getDB());
    for (const UploadedType &type : uploadedTypes()) {
        const ResultSet rows = test::drive(db->rawQuery(
            QStringLiteral("SELECT * FROM %1 WHERE userId = ? ORDER BY id").arg(type.table), { userId }));
        QList<QJsonObject> list;
        for (int i = 0; i < rows.rowCount(); ++i) {
            list.append(rows.rowMap(i).toJsonObject());
        }
        out.insert(type.entity, list);
    }
    return out;
}

qint64 countOf(const QString &sql, qint64 userId)
{
    const std::shared_ptr<Database> db = test::drive(DBHelper::getDB());
    const ResultSet rows = test::drive(db->rawQuery(sql, { userId }));
    return rows.isEmpty() ? 0 : rows.at(0, 0).integer();
}

// Whether the queue still holds something to send, by the rule of the "unsynced changes"
// indicator: a pending row whose record is gone (a row never sent and then deleted here) does not
// count. Rows in conflict are counted apart.
bool queueHoldsWork(qint64 userId)
{
    return test::drive(SyncV2PendingMutationDao::instance().hasPendingOrInflightMutations(userId));
}
qint64 conflictRows(qint64 userId)
{
    return countOf(
        QStringLiteral("SELECT count(*) FROM SyncV2PendingMutation WHERE userId = ? AND state = 'conflict'"),
        userId);
}

// Records whose state still asks for an upload (the queue may have lost its row; the record's
// own state decides), except those whose upload this device gave up: they stay unsent here.
qint64 unsyncedRecords(qint64 userId, const QSet<QString> &gaveUp)
{
    qint64 n = 0;
    const std::shared_ptr<Database> db = test::drive(DBHelper::getDB());
    for (const UploadedType &type : uploadedTypes()) {
        QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE userId = ? AND syncState IN (0, 1%3)")
                          .arg(type.localIdKey, type.table,
                              type.deletionsStayLocal ? QString() : QStringLiteral(", -1"));
        if (type.hasSampleFlag) {
            sql += QStringLiteral(" AND isSample = 0");
        }
        const ResultSet rows = test::drive(db->rawQuery(sql, { userId }));
        for (int i = 0; i < rows.rowCount(); ++i) {
            n += gaveUp.contains(editKey(type.entity, rows.at(i, 0).text())) ? 0 : 1;
        }
    }
    return n;
}

// --- the device ------------------------------------------------------------------------------

class Device
{
public:
    explicit Device(DeviceOptions options)
        : o(std::move(options))
        , clock(
              QDateTime(QDate(2026, 3, 2), QTime(9, 0)).toMSecsSinceEpoch() + qint64(o.seed % 1000) * 3600000)
        , control(o.server)
        , script(scriptSeedOf(o), o.userId)
        , choices(scriptSeedOf(o) ^ 0x5eed)
    {
    }

    int run();
    // Takes steps from stdin until "quit" or the end of input.
    int serve();

private:
    void setUp();
    void say(const QString &line) const
    {
        if (o.verbose) {
            std::fprintf(stderr, "[seed %llu%s%s] %s\n", static_cast<unsigned long long>(o.seed),
                o.name.isEmpty() ? "" : " ", qPrintable(o.name), qPrintable(line));
        }
    }
    // One upload run as the scheduler runs it.
    QCoro::Task<void> uploadRun();
    // A full sync as the sync button asks for it, with `editsMeanwhile` edits made while the
    // upload is under way; returns once no sync work is left.
    void upload(int editsMeanwhile = 0);
    void setFault();
    void sweepDatabaseFaults();
    bool drain();
    int compare();
    // Notes every record held unsent now: the edits the rules may have to keep.
    void checkpoint();
    QJsonObject command(const QStringList &words);
    QJsonObject share();
    void settle();
    // The scripted answer to the conflict dialog: keep this device's version or the server's.
    static QCoro::Task<std::optional<SyncConflictResolveAction>> answerConflict(
        Device *self, QString entityType, QJsonObject local);

    DeviceOptions o;
    ScopedFakeClock clock;
    std::optional<ScopedProviderContainer> providers;
    DeviceNetwork network;
    ServerControl control;
    DeviceScript script;
    // Database calls made by upload runs so far, and the one at which the process ends itself.
    qint64 uploadAccesses = 0;
    // Database calls of the upload run under way.
    qint64 runAccesses = 0;
    qint64 killAt = 0;
    bool inUpload = false;
    std::mt19937_64 choices;
    qint64 checkpoints = 0;
    QHash<QString, PendingEdit> pendingEdits;
    QHash<QString, qint64> keptServerAt;
    // The record of the refusal the upload is about to ask about ("entity\nid").
    QString lastRefused;
    // Records whose upload this device gave up: they stay here as they are, whatever the server
    // holds ("entity\nid").
    QSet<QString> gaveUp;
};

void Device::setUp()
{
    QDir().mkpath(o.profile);
    // The log and the toasts only with --verbose: a failing seed's report stays short.
    ToastUtil::setSink([this](ToastType, const QString &text) { say(QStringLiteral("toast: ") + text); });
    LogUtil::setSink([this](LogUtil::Level level, const QString &line) {
        if (level >= LogUtil::Level::Warning) {
            say(QStringLiteral("log: ") + line);
        }
        // The upload names a refused mutation in its warning just before it asks the user what
        // to do: "…error: mutationId=device:user:type:id:time:nonce, errorCode=…".
        static const QRegularExpression refused(
            QStringLiteral("error: mutationId=[^:,]*:[^:,]*:([^:,]+):([^:,]+):[^,]*, errorCode="));
        if (const QRegularExpressionMatch m = refused.match(line); m.hasMatch()) {
            lastRefused = editKey(m.captured(1), m.captured(2));
        }
    });
    SpUtil::resetForTests();
    test::drive(SpUtil::initAt(o.profile + QStringLiteral("/settings.json")));
    providers.emplace();
    test::useTokenFileIn(o.profile);
    ApiConfig config;
    config.baseUrl = QUrl(o.server);
    config.signingConstant = QStringLiteral("TESTCONSTANT0123456789ABCDEFGH");
    ApiConfig::setCurrent(config);
    NetworkChecker::setInstance(&network);
    // Short waits: a request held by the server times out after a few (fake) seconds and is
    // tried again.
    DioManager::Options dio;
    dio.retryDelaysMs = { 500 };
    dio.connectTimeoutMs = 5000;
    dio.receiveTimeoutMs = 5000;
    // Two devices run at once, and a download of the other's changes can take a while on a
    // loaded machine: a longer wait, so a reply that is merely slow is not taken for a lost one.
    if (o.serve) {
        dio.connectTimeoutMs = 20000;
        dio.receiveTimeoutMs = 20000;
    }
    DioManager::instance().setOptions(dio);
    DBHelper::resetForTests();
    DBHelper::setPathForTests(o.profile + QStringLiteral("/tarnwick.db"));
    script.trace = [this](const QString &line) { say(line); };
    // Edits become pending mutations as in the application, and the scheduler runs the uploads
    // they ask for (debounced on the fake clock, one run at a time). Every database call while
    // an upload run is under way counts as the run's.
    static SyncV2PendingIntentService intents;
    SyncV2IntentEnqueueService::setInstance(&intents);
    SyncV2All::resetSchedulerForTests();
    SyncV2All::setPushJob([this] { return uploadRun(); });
    if (o.serve) {
        SyncV2All::installDownload();
        SyncConflictResolution::resetForTests();
        SyncConflictResolution::install();
        SyncConflictResolution::setPrompter({ [] { return true; },
            [this](QList<SyncConflictFieldDiff>, QString entityType, QJsonObject local, QJsonObject) {
                return answerConflict(this, std::move(entityType), std::move(local));
            } });
        // A refusal the server keeps giving (no right to a record of a category this user has
        // left) is given up at the dialog, as a user would: the change stays on this device and
        // is no longer sent. Without an answer it would be retried for ever.
        SyncUploadUi::setAsker([this](SyncDialogRequest request) -> QCoro::Task<std::optional<bool>> {
            say(QStringLiteral("gave up: ") + request.title + QStringLiteral(" ") + request.content);
            // Giving up overrules the record's edits so far, as keeping the server's version does.
            if (!lastRefused.isEmpty()) {
                keptServerAt.insert(lastRefused, checkpoints);
                gaveUp.insert(lastRefused);
                lastRefused.clear();
            }
            co_return false;
        });
    }
    if (!o.resume) {
        const QString token = o.token.isEmpty() ? QStringLiteral("harness-token-%1").arg(o.seed) : o.token;
        control.call(QStringLiteral("/__test/user"), { { "userId", o.userId }, { "token", token } });
        control.call(QStringLiteral("/__test/sync/clear"), { { "deviceId", deviceIdOf(o) } });
        test::drive(SpUtil::putString(QStringLiteral("device_id"), deviceIdOf(o)));
        test::drive(SpUtil::putInt(QStringLiteral("userId"), o.userId));
        test::drive(TokenStore::setToken(token));
    }
    Database::setAccessHookForTests([this] {
        if (!inUpload) {
            return;
        }
        ++uploadAccesses;
        if (killAt > 0 && uploadAccesses == killAt) {
            std::fflush(stderr);
            std::raise(SIGKILL);
        }
    });
}

QCoro::Task<void> Device::uploadRun()
{
    inUpload = true;
    runAccesses = 0;
    struct Finish
    {
        Device *self;
        ~Finish() { self->inUpload = false; }
    } finish { this };
    say(QStringLiteral("upload run"));
    QCoro::Task<void> push = SyncV2All::push();
    co_await std::move(push);
}

void Device::upload(int editsMeanwhile)
{
    checkpoint();
    // The sync button's way in: a download (nothing is installed for it yet) and an upload, each
    // after its debounce.
    pump(clock.clock, SyncAll::doAllWork());
    clock->advance(SyncV2All::kDebounceMs + 1);
    for (int i = 0; i < editsMeanwhile; ++i) {
        pump(clock.clock, script.step());
    }
    pump(clock.clock, untilSyncIdle(&clock.clock));
}

void Device::setFault()
{
    // Two-device schedules also fail, drop, hold and garble downloads.
    if (o.serve && script.chance(30)) {
        static const char *const kPullModes[] = { "status", "drop", "late", "malformed" };
        const QString mode = QString::fromLatin1(kPullModes[script.below(4)]);
        QJsonObject rule { { "deviceId", deviceIdOf(o) }, { "path", "/sync/v2/pull" }, { "mode", mode },
            { "count", 1 + script.below(2) } };
        if (mode == QLatin1String("status")) {
            rule.insert(QStringLiteral("status"), 503);
        }
        say(QStringLiteral("fault %1")
                .arg(QString::fromUtf8(QJsonDocument(rule).toJson(QJsonDocument::Compact))));
        control.call(QStringLiteral("/__test/sync/fault"), rule);
        return;
    }
    static const char *const kModes[] = { "status", "drop", "twice", "late", "partial", "malformed" };
    const QString mode = QString::fromLatin1(kModes[script.below(6)]);
    QJsonObject rule { { "deviceId", deviceIdOf(o) }, { "path", "/sync/v2/mutate" }, { "mode", mode },
        { "count", 1 + script.below(2) } };
    if (mode == QLatin1String("status")) {
        rule.insert(QStringLiteral("status"), script.chance(50) ? 500 : 503);
    } else if (mode == QLatin1String("partial")) {
        rule.insert(QStringLiteral("keep"), script.below(3));
    } else if (mode == QLatin1String("malformed")) {
        static const char *const kShapes[] = { "fields", "items", "data" };
        rule.insert(QStringLiteral("shape"), QString::fromLatin1(kShapes[script.below(3)]));
    }
    say(QStringLiteral("fault %1")
            .arg(QString::fromUtf8(QJsonDocument(rule).toJson(QJsonDocument::Compact))));
    control.call(QStringLiteral("/__test/sync/fault"), rule);
}

// Fails the 1st, then the 2nd, … database access of an upload run, a run each, until a run
// meets no failure.
void Device::sweepDatabaseFaults()
{
    for (qint64 failAt = 1; failAt < 2000; ++failAt) {
        bool fired = false;
        Database::setAccessHookForTests([&] {
            if (inUpload && ++runAccesses == failAt) {
                fired = true;
                throw DbError(10, QStringLiteral("injected failure of access %1").arg(failAt));
            }
        });
        // The run itself, without the scheduler's waits around it.
        try {
            pump(clock.clock, uploadRun());
        } catch (const std::exception &e) {
            say(QStringLiteral("the run ended with: ") + QString::fromUtf8(e.what()));
        }
        if (fired) {
            say(QStringLiteral("run with access %1 failed").arg(failAt));
        } else {
            say(QStringLiteral("a run completed after %1 failed runs").arg(failAt - 1));
            break;
        }
    }
    Database::setAccessHookForTests({});
}

// Upload runs until nothing is left to send (or a run changes nothing more).
bool Device::drain()
{
    for (int i = 0; i < 12; ++i) {
        if (!queueHoldsWork(o.userId) && unsyncedRecords(o.userId, gaveUp) == 0) {
            return true;
        }
        upload();
    }
    return !queueHoldsWork(o.userId) && unsyncedRecords(o.userId, gaveUp) == 0;
}

int Device::compare()
{
    QList<Divergence> found;
    if (!drain()) {
        found.append({ QStringLiteral("queue"), QString(),
            QStringLiteral("not drained after 12 upload runs: queue %1, %2 records waiting")
                .arg(queueHoldsWork(o.userId) ? QStringLiteral("not empty") : QStringLiteral("empty"))
                .arg(unsyncedRecords(o.userId, gaveUp)) });
    }
    if (const qint64 conflicts = conflictRows(o.userId); conflicts > 0) {
        found.append(
            { QStringLiteral("queue"), QString(), QStringLiteral("%1 conflict rows").arg(conflicts) });
    }
    const QJsonObject records
        = control.call(QStringLiteral("/__test/sync/records"), { { "userId", o.userId } });
    found += compareWithServer(localRowsOf(o.userId), records, gaveUp);
    const QJsonObject applied
        = control.call(QStringLiteral("/__test/sync/applied"), { { "userId", o.userId } });
    found += appliedTwice(applied.value(QStringLiteral("applied")).toArray());
    if (o.serve) {
        EditExcuses excuses;
        excuses.keptServerAt = keptServerAt;
        const QHash<QString, QList<QJsonObject>> local = localRowsOf(o.userId);
        for (const UploadedType &type : uploadedTypes()) {
            for (const QJsonObject &row : local.value(type.entity)) {
                excuses.heldHere.insert(editKey(type.entity, row.value(type.localIdKey).toString()));
            }
        }
        for (const QJsonValue &v : records.value(QStringLiteral("category_member")).toArray()) {
            const QString root = v.toObject().value(QStringLiteral("categoryId")).toString();
            for (const QJsonValue &c : records.value(QStringLiteral("category")).toArray()) {
                const QJsonObject category = c.toObject();
                if (category.value(QStringLiteral("categoryIndexId")).toString() == root
                    && category.value(QStringLiteral("ownerId")).toInteger() != o.userId) {
                    excuses.undeletable.insert(editKey(QStringLiteral("category"), root));
                }
            }
        }
        if (o.peerUserId > 0) {
            // What the other user sees and this one does not: a shared tree this user lost.
            QSet<QString> mine;
            for (const UploadedType &type : uploadedTypes()) {
                for (const QJsonValue &v : records.value(type.entity).toArray()) {
                    mine.insert(editKey(type.entity, v.toObject().value(type.wireIdKey).toString()));
                }
            }
            const QJsonObject theirs
                = control.call(QStringLiteral("/__test/sync/records"), { { "userId", o.peerUserId } });
            for (const UploadedType &type : uploadedTypes()) {
                for (const QJsonValue &v : theirs.value(type.entity).toArray()) {
                    const QString key = editKey(type.entity, v.toObject().value(type.wireIdKey).toString());
                    if (!mine.contains(key)) {
                        excuses.unseenOnServer.insert(key);
                    }
                }
            }
        }
        found += lostEdits(pendingEdits.values(), deviceIdOf(o),
            applied.value(QStringLiteral("applied")).toArray(), records, excuses);
    }
    if (found.isEmpty()) {
        return 0;
    }
    std::fprintf(stderr, "seed %llu (%s%s%s): the device and the server differ:\n",
        static_cast<unsigned long long>(o.seed), qPrintable(o.mode), o.name.isEmpty() ? "" : ", device ",
        qPrintable(o.name));
    // What the server applied of each record concerned, to read the story from.
    QHash<QString, QStringList> appliedOf;
    for (const QJsonValue &v : applied.value(QStringLiteral("applied")).toArray()) {
        const QJsonObject e = v.toObject();
        appliedOf[e.value(QStringLiteral("id")).toString()].append(
            QStringLiteral("rev %1 %2 (%3)")
                .arg(e.value(QStringLiteral("rev")).toInteger())
                .arg(e.value(QStringLiteral("action")).toString(),
                    e.value(QStringLiteral("mutation_id")).toString().section(QLatin1Char(':'), -2)));
    }
    for (const Divergence &d : found.mid(0, 40)) {
        std::fprintf(stderr, "  %s %s: %s\n", qPrintable(d.entity), qPrintable(d.id), qPrintable(d.what));
        if (appliedOf.contains(d.id)) {
            std::fprintf(stderr, "    server applied: %s\n",
                qPrintable(appliedOf.value(d.id).join(QStringLiteral(", "))));
        }
    }
    if (found.size() > 40) {
        std::fprintf(stderr, "  … and %lld more\n", static_cast<long long>(found.size() - 40));
    }
    return 1;
}

void Device::checkpoint()
{
    ++checkpoints;
    const QHash<QString, QList<QJsonObject>> local = localRowsOf(o.userId);
    for (const UploadedType &type : uploadedTypes()) {
        for (const QJsonObject &row : local.value(type.entity)) {
            const qint64 state = row.value(QStringLiteral("syncState")).toInteger();
            if ((state == 0 || state == 1 || state == -1)
                && !(type.hasSampleFlag && row.value(QStringLiteral("isSample")).toInteger() != 0)) {
                const QString id = row.value(type.localIdKey).toString();
                pendingEdits.insert(
                    editKey(type.entity, id), PendingEdit { type.entity, id, row, checkpoints });
            }
        }
    }
}

QCoro::Task<std::optional<SyncConflictResolveAction>> Device::answerConflict(
    Device *self, QString entityType, QJsonObject local)
{
    const bool keepLocal = self->choices() % 2 == 0;
    QString id;
    for (const UploadedType &type : uploadedTypes()) {
        if (type.entity == entityType) {
            id = local.value(type.localIdKey).toString();
        }
    }
    self->say(QStringLiteral("conflict of %1 %2: keep %3")
                  .arg(entityType, id, keepLocal ? QStringLiteral("local") : QStringLiteral("server")));
    if (!keepLocal) {
        self->keptServerAt.insert(editKey(entityType, id), self->checkpoints);
    }
    co_return keepLocal ? SyncConflictResolveAction::keepLocal : SyncConflictResolveAction::keepServer;
}

// Makes a category of this user's own, uploads it and shares it: the test server learns it as a
// shared root with this user as its owner, and the invite code comes through the sharing client.
QJsonObject Device::share()
{
    CategoryEntity c;
    c.categoryIndexId = QStringLiteral("shared-%1").arg(o.seed);
    c.title = QStringLiteral("共享清单 %1").arg(o.seed);
    c.color = QStringLiteral("#4dabf7");
    c.userId = o.userId;
    c.ownerId = o.userId;
    pump(clock.clock, CategoryService::instance().insert(c));
    drain();
    const QString code = QStringLiteral("invite-%1").arg(o.seed);
    control.call(QStringLiteral("/__test/category"),
        { { "categoryId", c.categoryIndexId }, { "ownerId", o.userId }, { "inviteCode", code },
            { "members", QJsonObject { { QString::number(o.userId), "owner" } } } });
    const std::optional<QString> asked
        = test::drive(CategorySharingService::instance().getInviteCode(c.categoryIndexId));
    return { { "categoryId", c.categoryIndexId }, { "code", asked.value_or(QString()) } };
}

// Quiescence for this device: uploads until nothing is left to send, then a download.
void Device::settle()
{
    drain();
    checkpoint();
    pump(clock.clock, SyncV2All::startPullTask());
    pump(clock.clock, untilSyncIdle(&clock.clock));
}

QJsonObject Device::command(const QStringList &words)
{
    const QString verb = words.value(0);
    say(QStringLiteral("step: ") + words.join(QLatin1Char(' ')));
    if (verb == QLatin1String("edit")) {
        for (int i = 0, n = words.value(1).toInt(); i < n; ++i) {
            pump(clock.clock, script.step());
        }
    } else if (verb == QLatin1String("sync")) {
        upload(script.chance(30) ? 1 + script.below(3) : 0);
    } else if (verb == QLatin1String("pull")) {
        checkpoint();
        pump(clock.clock, SyncV2All::startPullTask());
        pump(clock.clock, untilSyncIdle(&clock.clock));
    } else if (verb == QLatin1String("fault")) {
        setFault();
    } else if (verb == QLatin1String("clear")) {
        control.call(QStringLiteral("/__test/sync/clear"), { { "deviceId", deviceIdOf(o) } });
    } else if (verb == QLatin1String("share")) {
        return share();
    } else if (verb == QLatin1String("join")) {
        // The sharing calls meet no server faults: they run on real time, so a slow reply under
        // load is not taken for a time-out by the fast fake clock.
        const std::optional<QJsonObject> joined
            = test::drive(CategorySharingService::instance().joinByCode(words.value(1)));
        pump(clock.clock, untilSyncIdle(&clock.clock));
        return { { "joined", joined.has_value() } };
    } else if (verb == QLatin1String("unshare")) {
        // The signed-in user leaves, or the owner removes a member.
        const bool done = test::drive(
            CategorySharingService::instance().quit(words.value(1), words.value(2).toLongLong()));
        pump(clock.clock, untilSyncIdle(&clock.clock));
        return { { "done", done } };
    } else if (verb == QLatin1String("settle")) {
        settle();
    } else if (verb == QLatin1String("check")) {
        return { { "same", compare() == 0 } };
    } else {
        return { { "error", QStringLiteral("unknown step ") + verb } };
    }
    return {};
}

int Device::serve()
{
    setUp();
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.value(0) == QLatin1String("quit")) {
            break;
        }
        QJsonObject answer;
        try {
            answer = command(words);
        } catch (const CategorySharingException &e) {
            answer = { { "error", QString::fromUtf8(e.what()) } };
        }
        answer.insert(QStringLiteral("step"), words.value(0));
        std::fputs(QJsonDocument(answer).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
        std::fflush(stdout);
    }
    return 0;
}

int Device::run()
{
    setUp();
    if (!o.resume) {
        if (o.mode == QLatin1String("kill")) {
            killAt = 1 + script.below(80);
        }
        const int rounds = 2 + script.below(4);
        for (int round = 0; round < rounds; ++round) {
            const int edits = 3 + script.below(10);
            for (int i = 0; i < edits; ++i) {
                pump(clock.clock, script.step());
            }
            if (o.mode == QLatin1String("faults") && script.chance(75)) {
                setFault();
            }
            upload(script.chance(40) ? 1 + script.below(4) : 0);
        }
        control.call(QStringLiteral("/__test/sync/clear"), { { "deviceId", deviceIdOf(o) } });
        if (o.mode == QLatin1String("dbfaults")) {
            for (int i = 0, n = 2 + script.below(6); i < n; ++i) {
                pump(clock.clock, script.step());
            }
            sweepDatabaseFaults();
        }
    }
    killAt = 0;
    return compare();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("TZ", "Asia/Shanghai");
    if (qEnvironmentVariableIsEmpty("LC_ALL")) {
        qputenv("LC_ALL", "C.UTF-8");
    }
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({ { "server", "test server address", "url" }, { "seed", "schedule seed", "n" },
        { "user", "test-server user id", "id" }, { "profile", "profile folder", "dir" },
        { "mode", "faults | dbfaults | kill", "mode", "faults" },
        { "resume", "continue a profile left by an ended process: upload until drained, then compare" },
        { "verbose", "log what the schedule does" },
        { "serve", "take the steps from stdin, one a line, and answer each with a JSON line" },
        { "name", "the device's name among the user's devices", "name" },
        { "token", "the user's session token", "token" },
        { "peer-user", "the other user of a shared category", "id" } });
    parser.process(app);
    DeviceOptions options;
    options.server = parser.value("server");
    options.seed = parser.value("seed").toULongLong();
    options.userId = parser.value("user").toLongLong();
    options.profile = parser.value("profile");
    options.mode = parser.value("mode");
    options.resume = parser.isSet("resume");
    options.verbose = parser.isSet("verbose");
    options.serve = parser.isSet("serve");
    options.name = parser.value("name");
    options.token = parser.value("token");
    options.peerUserId = parser.value("peer-user").toLongLong();
    if (options.server.isEmpty() || options.profile.isEmpty() || options.userId <= 0) {
        std::fprintf(stderr,
            "usage: sync_device --server URL --seed N --user ID --profile DIR [--mode M] [--resume]\n");
        return 2;
    }
    // The home folder lives in the profile, so nothing of the user's own is touched.
    qputenv("HOME", (options.profile + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (options.profile + QStringLiteral("/home/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (options.profile + QStringLiteral("/home/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (options.profile + QStringLiteral("/home/cache")).toUtf8());
    try {
        Device device(options);
        const int status = options.serve ? device.serve() : device.run();
        SpUtil::flush();
        return status;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "seed %llu (%s): the device failed: %s\n",
            static_cast<unsigned long long>(options.seed), qPrintable(options.mode), e.what());
        return 1;
    }
}
