// One device of the sync fault harness: a process with its own profile (settings, token, database
// file), signed in as a test-server user, that makes a seeded series of edits, uploads them while
// the server misbehaves as the schedule says, and then checks that the server holds what it holds.
// Exit status 0 when the device and the server agree, 1 with the differences on stderr, 2 for a
// broken set-up. tests/sync/harness.js runs many of them against one server.
//
// Every edit is recorded when it is made (also one made while an upload run is under way), field
// by field; at the end each must be on the server, under its id or a kept copy's, or overruled
// (UploadedFields.h says what counts); no refusal settles an edit. The faults end, the device syncs
// once as the sync button does and lets the application make the runs it asks for itself; then
// nothing may be left to send. The server refuses any record sent before its parent.
//
// As in the application, downloads follow the uploads and a conflict is settled by a seeded choice
// through the conflict step's prompter. A device alone meets conflicts too: a held copy of a
// request may be applied after its retry was refused and the change given up. The user answers the
// upload's questions by a seeded choice too, and closes some without pressing a button.
//
// Some schedules end with give-ups whose record the server holds in a shape the rest of the
// schedule does not make: a task another device moved to the trash (the refusal's copy), and rows
// kept as an application from before revisions kept them; some with a task edited while its move
// to another shared list is out, whose refusal must put the move back at once.
//
// With --serve the device takes its steps one line at a time from the harness (edits, sync runs,
// faults, sharing, settling, the final check) and answers each with one JSON line, so that two
// devices can be interleaved.

#include "DeviceScript.h"
#include "RuleChecks.h"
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
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncUploadUi.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingIntentService.h"
#include "core/sync/TaskQueueUtils.h"
#include "core/sync/UnsentChanges.h"
#include "core/toolkit/ToastUtil.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

using namespace tarnwick;
using namespace tarnwick::syncharness;

namespace {

// The network is there unless the schedule takes the device offline; the server's faults are
// what fails.
class DeviceNetwork : public NetworkChecker
{
public:
    bool connected = true;
    QCoro::Task<Answer> check() override
    {
        co_return Answer { connected, QStringLiteral("harness"), QString() };
    }
};

// The network client, counting the requests out so that the fake clock never runs while one is
// on its way (a reply that is merely slow on a loaded machine must not time out).
class HarnessDio : public DioManager
{
public:
    HarnessDio()
    {
        QObject::connect(
            this, &DioManager::retryScheduled, this, [this](const QString &, int, qint64 waitMs) {
                m_delays.append(Clock::instance().nowMs() + waitMs);
            });
    }
    // Runs `step` once, when the answer to the next mutate request that carries `id` has come and
    // before it is taken: an edit the user makes while that change is out.
    void whenAnswered(const QString &id, std::function<QCoro::Task<void>()> step)
    {
        m_answeredId = id;
        m_answered = std::move(step);
    }
    // Requests out and not waiting for a retry's delay.
    int onWire()
    {
        const qint64 now = Clock::instance().nowMs();
        m_delays.removeIf([now](qint64 until) { return until <= now; });
        return m_exchanges - int(m_delays.size());
    }

protected:
    QCoro::Task<RawReply> exchange(Exchange sent) override
    {
        ++m_exchanges;
        struct Out
        {
            int *count;
            ~Out() { --*count; }
        } out { &m_exchanges };
        const bool carries = m_answered && sent.path.endsWith(QStringLiteral("/sync/v2/mutate"))
            && QJsonDocument(sent.json.toObject()).toJson().contains(m_answeredId.toUtf8());
        QCoro::Task<RawReply> answering = DioManager::exchange(std::move(sent));
        RawReply reply = co_await answering;
        if (carries && m_answered) {
            const std::function<QCoro::Task<void>()> step = std::exchange(m_answered, {});
            co_await step();
        }
        co_return reply;
    }

private:
    QString m_answeredId;
    std::function<QCoro::Task<void>()> m_answered;
    int m_exchanges = 0;
    QList<qint64> m_delays;
};

struct DeviceOptions
{
    QString server;
    quint64 seed = 1;
    qint64 userId = 0;
    QString profile;
    // "faults": server faults during the edits; "dbfaults": every database access of an upload
    // run failed in turn; "kill": the process ends itself in the middle of an upload run;
    // "interleave": edits (assignments most of all) land between the database steps of upload
    // runs; "refusals": the server also refuses about one change in twenty (moves, assignments,
    // places in the tree, or for no special reason) and one new list in five.
    QString mode = QStringLiteral("faults");
    bool resume = false;
    bool verbose = false;
    // Two-device schedules: steps come from the harness; the device's name ends its device id;
    // the user's token is the harness's (both devices of one user share it); the other user of
    // a shared category (whose changes may overrule this user's, and to whom tasks are assigned).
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
    // The same from a coroutine of the device's own, which must not wait in a loop of its own.
    QCoro::Task<QJsonObject> callAsync(const QString &path, const QJsonObject &args)
    {
        return controlCall(&m_network, QUrl(m_base + path), args);
    }

private:
    QString m_base;
    QNetworkAccessManager m_network;
};

// --- what the device holds -------------------------------------------------------------------

QCoro::Task<QHash<QString, QList<QJsonObject>>> localRowsAsync(qint64 userId)
{
    QHash<QString, QList<QJsonObject>> out;
    const std::shared_ptr<Database> db = co_await DBHelper::getDB();
    for (const UploadedType &type : uploadedTypes()) {
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE userId = ? ORDER BY id").arg(type.table);
        QList<FieldValue> args { userId };
        QCoro::Task<ResultSet> reading = db->rawQuery(sql, args);
        const ResultSet rows = co_await reading;
        QList<QJsonObject> list;
        for (int i = 0; i < rows.rowCount(); ++i) {
            list.append(rows.rowMap(i).toJsonObject());
        }
        out.insert(type.entity, list);
    }
    co_return out;
}

qint64 countOf(const QString &sql, qint64 userId)
{
    const std::shared_ptr<Database> db = test::drive(DBHelper::getDB());
    const ResultSet rows = test::drive(db->rawQuery(sql, { userId }));
    return rows.isEmpty() ? 0 : rows.at(0, 0).integer();
}

qint64 conflictRows(qint64 userId)
{
    return countOf(
        QStringLiteral("SELECT count(*) FROM SyncV2PendingMutation WHERE userId = ? AND state = 'conflict'"),
        userId);
}

// What is still to be sent, by the one rule the status mark and sign-out read.
QStringList leftToSend(qint64 userId)
{
    QStringList out;
    for (const UnsentChanges::Record &r : test::drive(UnsentChanges::list(userId))) {
        out.append(QStringLiteral("%1 %2 (syncState %3)").arg(r.entityType, r.id).arg(r.syncState));
    }
    return out;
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
    // Runs `task` to its end. While nothing is on its way (no database call, no request out),
    // every 20 ms of real time moves the fake clock 2.5 s on, so time-outs, retry delays and
    // debounces fire without costing real seconds. A request out moves it only once the server
    // says it holds the request (a held reply times out, as it must), never for one that is merely
    // slow on a loaded machine.
    template <typename T> T pump(QCoro::Task<T> task);
    bool serverHoldsEveryRequestOut();
    // Waits until no sync run is under way, waiting or asked for: twice in a row the queue is idle
    // with no upload waiting even after the debounce has had time to fire.
    static QCoro::Task<void> untilSyncIdle(Device *self);
    // One upload run as the scheduler runs it.
    QCoro::Task<void> uploadRun();
    // A full sync as the sync button asks for it, with `editsMeanwhile` edits made while it runs;
    // returns once the application has no sync work left (the runs it asks for itself included).
    void sync(int editsMeanwhile = 0);
    // One scripted edit, recorded as soon as it is made.
    static QCoro::Task<void> edit(Device *self);
    // Notes the edits this device made since the last look (see detectEdits); `byUser`: right
    // after the user's own edit, whose deletions may remove rows outright.
    static QCoro::Task<void> recordEdits(Device *self, bool byUser);
    void record() { pump(recordEdits(this, false)); }
    void saveEdits() const;
    void loadEdits();
    // An edit started between two database steps of an upload run (interleave mode).
    static QCoro::Task<void> interleavedEdit(Device *self);
    // The user adds a task to a new list as its refused creation is given up (放弃 pressed while
    // the list's add field is open, then Enter): made for the list the field showed, it must reach
    // the server wherever it lands.
    static QCoro::Task<void> addWhileGivingUp(Device *self, QString categoryId);
    void setFault();
    void sweepDatabaseFaults();
    int compare();
    QJsonObject command(const QStringList &words);
    // `suffix` tells a second shared category of the schedule from the first.
    QJsonObject share(const QString &suffix);
    // The user moves each category whose change the server refused as placed where it cannot be
    // (and which therefore still waits here) to the top level, as the refusal's notice asks.
    bool moveRefusedCategories();
    // The scripted answer to the conflict dialog: keep this device's version or the server's.
    static QCoro::Task<std::optional<SyncConflictResolveAction>> answerConflict(
        Device *self, QString entityType, QJsonObject local);
    // The user's answer to the upload's questions: notices are acknowledged, a refused
    // assignment withdrawn, a refusal that names its record retried or given up (a new list
    // retried once and then filled, given up the second time), a record refused for want of its
    // parent retried, any other refused change given up (the server's version is then to come
    // back here).
    static QCoro::Task<std::optional<SyncDialogAnswer>> answerQuestion(
        Device *self, SyncDialogRequest request);
    // `mutationId`: the mutation the question is about (empty for a notice, or when not found).
    static SyncDialogAnswer reply(Device *self, const SyncDialogRequest &request, const QString &mutationId);
    // The mutation a question of the upload is about (see mutationAskedAbout); empty when unknown.
    static QCoro::Task<QString> mutationAskedAbout(Device *self, SyncDialogRequest request, QString named);
    // Whether the user closes the first question about the refused change of `key` without a
    // button: one in three such records, by the seed.
    bool closesFirstQuestion(const QString &key) const;

    // --- the schedule's last part, in some schedules: give-ups that must leave the server's own
    // records as the server holds them ---
    // A task with a sub-task, a tag link and a key-task mark, all on the server; the user retitles
    // it while offline, another device moves it to the trash, the server refuses the new title
    // with its copy (the trashed task) and the user gives the change up; then the other device
    // restores the task, which the schedule's last sync brings.
    void endWithTrashedCopyGivenUp();
    // A task in a list the user shares, on the server, moved to a list of the user's own (a move the
    // server refuses: another shared tree) and retitled while that move is out; the network goes
    // as the answer is taken. The refused move must be put back then, and told once: the retitle's
    // change sends the whole task, and would carry the move again.
    void endWithMoveRefusedWhileEdited();
    static QCoro::Task<void> retitleWhileOut(Device *self, QString todoId);
    // The device's rows as an application from before revisions kept them (in step, revision 0,
    // no download cursors); offline, the user renames a list with tasks and retitles a task with
    // a link and a mark (both refused without the server's copy, and given up), moves a task to
    // the trash (refused, given up) and deletes a list; then the first download and upload.
    void endWithRowsFromBeforeRevisions();
    // The server's records of `entity` as this user sees them, and the key of their ids; the one
    // of them with id `id` (empty when none).
    QList<QJsonObject> serverRecords(const QString &entity, QString *idKey);
    QJsonObject serverRecord(const QString &entity, const QString &id);
    // The server answers this device's next sending of the record's pending change with error
    // `code`, naming the record, with its copy of the record or without.
    void refuseNextSending(const QString &entity, const QString &id, int code, bool withCopy);
    // A change applied by another device of this user.
    void applyElsewhere(const QJsonObject &mutation);
    // What the server holds under `parentId` (by `field`) of the records of `entity`, noted as to
    // stay so while `why` is given up.
    void noteHeldUnder(
        const QString &entity, const QString &field, const QString &parentId, const QString &why);

    DeviceOptions o;
    ScopedFakeClock clock;
    std::optional<ScopedProviderContainer> providers;
    DeviceNetwork network;
    HarnessDio dio;
    ServerControl control;
    DeviceScript script;
    // Database calls made by upload runs so far, and the one at which the process ends itself.
    qint64 uploadAccesses = 0;
    // Database calls of the upload run under way.
    qint64 runAccesses = 0;
    qint64 killAt = 0;
    bool inUpload = false;
    // The device reads the store for its own notes while a run waits for the user: no access of
    // the run's.
    bool notingAnswer = false;
    // Upload runs started, and whether one sync's runs went on without end (each asking for the
    // next): a livelock is reported as a failing seed rather than left to hang the harness.
    qint64 runsStarted = 0;
    bool runsNeverEnded = false;
    // An edit started between the steps of a run has not ended yet; how many more the current sync
    // may start (each asks for another run).
    bool interleaving = false;
    int interleaveBudget = 0;
    // Tasks added while a list's creation is given up that are not stored yet.
    int addsUnderWay = 0;
    std::mt19937_64 choices;
    QList<RecordedEdit> edits;
    SeenRows seen;
    KeptCopies copies;
    qint64 editSeq = 0;
    QHash<QString, qint64> keptServerAt;
    QMultiHash<QString, std::pair<qint64, qint64>> keptServerOver;
    // "entity\nid" of every conflict the device was asked about.
    QStringList conflictsAsked;
    // Refusals of no special meaning and what the user answered: the edits given up, the tasks
    // made in a list whose refused creation was retried, and the creations given up.
    RefusalAnswers refusalAnswers;
    // Records given up whose server's version has not come back yet (it is no edit when it does).
    QSet<QString> givenUpComingBack;
    QSet<QString> givenUpCreations;
    // Records whose refused change the user gives up whenever asked (the last part's).
    QSet<QString> givesUp;
    // Records about whose refusal a question was closed without a button; the mutations so asked
    // about and not answered with a button since (-> the number of edits recorded then); the
    // mutations whose refused change the user gave up.
    QSet<QString> closedOnce;
    QHash<QString, qint64> closedUnanswered;
    QSet<QString> givenUpMutations;
    // Questions about a refused assignment so far.
    int assignmentQuestions = 0;
    // Every question and notice of the upload, in order.
    QList<SyncDialogRequest> asked;
    // What a part of the schedule found wrong as it went, reported with the final check.
    QList<Divergence> partFaults;
    // What the server holds under a record whose change is given up in the last part.
    QList<HeldUnder> heldUnder;
    // Records held here in step without a revision (rows from before revisions).
    QSet<QString> withoutRevision;
    // Changes applied by another device of the user so far.
    int madeElsewhere = 0;
    // Lists whose creation was refused once, and those retried that the user means to add a task
    // to; whether a refused change was retried since the last sync (it goes after a wait).
    QSet<QString> creationsRefused;
    QStringList fillAfterRetry;
    bool retried = false;
};

template <typename T> T Device::pump(QCoro::Task<T> task)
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
    QElapsedTimer waitingOnWire;
    while (!done) {
        ticked = false;
        tick.start(20);
        while (!done && !ticked) {
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (done || detail::workerCallsInFlight.load() != 0) {
            continue;
        }
        if (dio.onWire() == 0) {
            waitingOnWire.invalidate();
            clock->advance(2500);
            continue;
        }
        if (!waitingOnWire.isValid()) {
            waitingOnWire.start();
        }
        // A request out for a while: the server holds it (its reply is to come late), or it is
        // slow. A minute without an answer is a hang: the time-out then ends it.
        if ((waitingOnWire.elapsed() >= 100 && serverHoldsEveryRequestOut())
            || waitingOnWire.elapsed() > 60000) {
            waitingOnWire.invalidate();
            clock->advance(2500);
        }
    }
    return test::drive(std::move(watched));
}

bool Device::serverHoldsEveryRequestOut()
{
    const QJsonObject held
        = control.call(QStringLiteral("/__test/sync/holding"), { { "deviceId", deviceIdOf(o) } });
    return held.value(QStringLiteral("open")).toInt() >= dio.onWire();
}

QCoro::Task<void> Device::untilSyncIdle(Device *self)
{
    int quiet = 0;
    const qint64 firstRun = self->runsStarted;
    while (quiet < 2) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        if (self->runsStarted - firstRun > 300) {
            self->runsNeverEnded = true;
            co_return;
        }
        TaskQueueUtils &queue = SyncV2All::syncQueue();
        // An upload asked for while offline is remembered for when the network is back: offline,
        // it is no run still to come.
        const bool pushToCome = SyncV2All::pushRequestedWhileBusy() && self->network.connected;
        if (queue.isRunning() || queue.waitingCount() > 0 || pushToCome || self->addsUnderWay > 0) {
            quiet = 0;
            continue;
        }
        self->clock->advance(SyncV2All::kDebounceMs + 1);
        ++quiet;
    }
}

void Device::setUp()
{
    QDir().mkpath(o.profile);
    // The log and the toasts only with --verbose: a failing seed's report stays short.
    ToastUtil::setSink([this](ToastType, const QString &text) { say(QStringLiteral("toast: ") + text); });
    // TARNWICK_HARNESS_DEBUG_LOG=1 with --verbose shows the debug lines too.
    const bool debugLog = qEnvironmentVariableIntValue("TARNWICK_HARNESS_DEBUG_LOG") == 1;
    LogUtil::setSink([this, debugLog](LogUtil::Level level, const QString &line) {
        if (level >= LogUtil::Level::Warning || debugLog) {
            say(QStringLiteral("log: ") + line);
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
    DioManager::setInstance(&dio);
    // Short waits on the fake clock: a request the server holds times out after a few (fake)
    // seconds and is tried again. The clock does not run while a request is merely slow.
    DioManager::Options options;
    options.retryDelaysMs = { 500 };
    options.connectTimeoutMs = 5000;
    options.receiveTimeoutMs = 5000;
    dio.setOptions(options);
    DBHelper::resetForTests();
    DBHelper::setPathForTests(o.profile + QStringLiteral("/tarnwick.db"));
    script.trace = [this](const QString &line) { say(line); };
    // Assignees: another user of the test server (the peer of a shared category), or none.
    script.assignees = { o.peerUserId > 0 ? o.peerUserId : o.userId + 1 };
    // Edits become pending mutations as in the application, and the scheduler runs the uploads
    // they ask for (debounced on the fake clock, one run at a time). Every database call while
    // an upload run is under way counts as the run's.
    static SyncV2PendingIntentService intents;
    SyncV2IntentEnqueueService::setInstance(&intents);
    SyncV2All::resetSchedulerForTests();
    SyncV2All::setPushJob([this] { return uploadRun(); });
    SyncUploadUi::setAsker(
        [this](SyncDialogRequest request) { return answerQuestion(this, std::move(request)); });
    SyncV2All::installDownload();
    SyncConflictResolution::resetForTests();
    SyncConflictResolution::install();
    SyncConflictResolution::setPrompter({ [] { return true; },
        [this](QList<SyncConflictFieldDiff>, QString entityType, QJsonObject local, QJsonObject) {
            return answerConflict(this, std::move(entityType), std::move(local));
        } });
    if (!o.resume) {
        const QString token = o.token.isEmpty() ? QStringLiteral("harness-token-%1").arg(o.seed) : o.token;
        control.call(QStringLiteral("/__test/user"), { { "userId", o.userId }, { "token", token } });
        control.call(QStringLiteral("/__test/sync/clear"), { { "deviceId", deviceIdOf(o) } });
        // The server is strict about parents for every schedule: a record sent before its parent
        // is a fault of the upload order, whatever else happens.
        control.call(QStringLiteral("/__test/sync/mode"),
            { { "deviceId", deviceIdOf(o) }, { "strictParents", true },
                { "refuseOneIn", o.mode == QLatin1String("refusals") ? 20 : 0 },
                { "seed", qint64(o.seed % 100000) } });
        test::drive(SpUtil::putString(QStringLiteral("device_id"), deviceIdOf(o)));
        test::drive(SpUtil::putInt(QStringLiteral("userId"), o.userId));
        test::drive(TokenStore::setToken(token));
    } else {
        loadEdits();
    }
    Database::setAccessHookForTests([this] {
        if (!inUpload || notingAnswer) {
            return;
        }
        ++uploadAccesses;
        ++runAccesses;
        if (killAt > 0 && uploadAccesses == killAt) {
            std::fflush(stderr);
            std::raise(SIGKILL);
        }
        // An edit lands between two steps of the run: its first call is queued before the step
        // whose call is being made.
        if (o.mode == QLatin1String("interleave") && !interleaving && interleaveBudget > 0
            && script.chance(35)) {
            interleaving = true;
            --interleaveBudget;
            interleavedEdit(this);
        }
    });
}

QCoro::Task<void> Device::interleavedEdit(Device *self)
{
    struct Done
    {
        Device *self;
        ~Done() { self->interleaving = false; }
    } done { self };
    try {
        co_await self->script.taskEdit();
        co_await recordEdits(self, true);
    } catch (const std::exception &e) {
        self->say(QStringLiteral("an edit between the steps failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> Device::addWhileGivingUp(Device *self, QString categoryId)
{
    ++self->addsUnderWay;
    struct Done
    {
        Device *self;
        ~Done() { --self->addsUnderWay; }
    } done { self };
    try {
        QCoro::Task<QString> adding = self->script.taskIn(categoryId);
        const QString id = co_await adding;
        self->refusalAnswers.madeAfterRefusal.insert(editKey(QStringLiteral("todo"), id));
        co_await recordEdits(self, true);
    } catch (const std::exception &e) {
        self->say(
            QStringLiteral("a task added as a list was given up failed: ") + QString::fromUtf8(e.what()));
    }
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
    ++runsStarted;
    QCoro::Task<void> push = SyncV2All::push();
    co_await std::move(push);
}

QCoro::Task<void> Device::edit(Device *self)
{
    co_await self->script.step();
    co_await recordEdits(self, true);
}

QCoro::Task<void> Device::recordEdits(Device *self, bool byUser)
{
    QCoro::Task<QHash<QString, QList<QJsonObject>>> reading = localRowsAsync(self->o.userId);
    const QHash<QString, QList<QJsonObject>> rows = co_await reading;
    const QHash<QString, QString> copiesBefore = self->copies.copyOf;
    const QList<RecordedEdit> found = detectEdits(&self->seen, rows, deviceIdOf(self->o), &self->editSeq,
        byUser, &self->copies, self->script.made(), &self->givenUpComingBack);
    for (const RecordedEdit &e : found) {
        self->say(QStringLiteral("edit #%1 of %2 %3: %4")
                      .arg(e.seq)
                      .arg(e.entity, e.id, QStringList(e.fields.keys()).join(QLatin1Char(' '))));
    }
    for (auto it = self->copies.copyOf.constBegin(); it != self->copies.copyOf.constEnd(); ++it) {
        if (!copiesBefore.contains(it.key())) {
            self->say(QStringLiteral("%1 left, its kept copy is %2")
                          .arg(it.key().section(QLatin1Char('\n'), 1), it.value()));
        }
    }
    self->edits += found;
    if (self->o.mode == QLatin1String("kill") && !found.isEmpty()) {
        self->saveEdits();
    }
}

// The edits and the rows seen, kept in the profile so that the process that finishes the work of
// a killed one checks them too.
void Device::saveEdits() const
{
    QJsonArray list;
    for (const RecordedEdit &e : edits) {
        list.append(e.toJson());
    }
    QJsonObject rows;
    for (auto it = seen.constBegin(); it != seen.constEnd(); ++it) {
        rows.insert(it.key(), it.value());
    }
    QFile file(o.profile + QStringLiteral("/edits.json"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(QJsonDocument(QJsonObject { { "edits", list }, { "seen", rows }, { "seq", editSeq } })
                       .toJson(QJsonDocument::Compact));
    }
}

void Device::loadEdits()
{
    QFile file(o.profile + QStringLiteral("/edits.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue &v : saved.value(QStringLiteral("edits")).toArray()) {
        edits.append(RecordedEdit::fromJson(v.toObject()));
    }
    const QJsonObject rows = saved.value(QStringLiteral("seen")).toObject();
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        seen.insert(it.key(), it.value().toObject());
    }
    editSeq = saved.value(QStringLiteral("seq")).toInteger();
}

void Device::sync(int editsMeanwhile)
{
    record();
    interleaveBudget = editsMeanwhile > 0 ? 6 : 0;
    // The sync button's way in: a download and an upload, each after its debounce.
    pump(SyncAll::doAllWork());
    clock->advance(SyncV2All::kDebounceMs + 1);
    for (int i = 0; i < editsMeanwhile; ++i) {
        pump(edit(this));
    }
    pump(untilSyncIdle(this));
    record();
    // The user retried a refused change, or adds a task to a list whose refused creation was
    // retried: a while later, a sync of its own takes them.
    if (retried || !fillAfterRetry.isEmpty()) {
        retried = false;
        for (const QString &categoryId : std::exchange(fillAfterRetry, {})) {
            // Only a list the user still has (not deleted here meanwhile).
            const std::shared_ptr<Database> db = test::drive(DBHelper::getDB());
            if (test::drive(db->rawQuery(QStringLiteral("SELECT 1 FROM Category WHERE userId = ? AND "
                                                        "categoryIndexId = ? AND syncState IN (0, 1)"),
                                { o.userId, categoryId }))
                    .isEmpty()) {
                continue;
            }
            pump(script.taskIn(categoryId));
            const qsizetype before = edits.size();
            pump(recordEdits(this, true));
            for (const RecordedEdit &e : edits.mid(before)) {
                if (e.entity == QLatin1String("todo") && e.fields.value(liveField()) == QJsonValue(true)) {
                    refusalAnswers.madeAfterRefusal.insert(editKey(e.entity, e.id));
                }
            }
        }
        clock->advance(SyncV2All::retryBackOffMs(3));
        sync();
    }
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
            if (inUpload && !notingAnswer && ++runAccesses == failAt) {
                fired = true;
                throw DbError(10, QStringLiteral("injected failure of access %1").arg(failAt));
            }
        });
        // The run itself, without the scheduler's waits around it.
        try {
            pump(uploadRun());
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

int Device::compare()
{
    record();
    QList<Divergence> found;
    const QJsonObject log = control.call(QStringLiteral("/__test/sync/applied"), { { "userId", o.userId } });
    const ServerLog serverLog { log.value(QStringLiteral("applied")).toArray(),
        log.value(QStringLiteral("refused")).toArray() };
    const QHash<QString, QList<QJsonObject>> local = pump(localRowsAsync(o.userId));
    if (const QStringList left = leftToSend(o.userId); !left.isEmpty()) {
        found.append({ QStringLiteral("queue"), QString(),
            QStringLiteral("still to be sent after the application's own runs (the mark stays amber): ")
                + left.mid(0, 8).join(QStringLiteral(", "))
                + (left.size() > 8 ? QStringLiteral(" … (%1 in all)").arg(left.size()) : QString()) });
    }
    if (runsNeverEnded) {
        found.append({ QStringLiteral("queue"), QString(),
            QStringLiteral("one sync's upload runs never ended (each asked for another)") });
    }
    if (const qint64 conflicts = conflictRows(o.userId); conflicts > 0) {
        found.append(
            { QStringLiteral("queue"), QString(), QStringLiteral("%1 conflict rows").arg(conflicts) });
    }
    for (const QJsonValue &v : serverLog.refused) {
        const QJsonObject r = v.toObject();
        // Every parent goes before its children, never beside them: no refusal of a parent, retried
        // or given up, excuses a child sent before it.
        if (r.value(QStringLiteral("code")).toInteger() == 40400
            && r.value(QStringLiteral("mutation_id"))
                   .toString()
                   .startsWith(deviceIdOf(o) + QLatin1Char(':'))) {
            found.append(
                { r.value(QStringLiteral("type")).toString(), r.value(QStringLiteral("id")).toString(),
                    QStringLiteral("sent before its parent was on the server (%1)")
                        .arg(r.value(QStringLiteral("data")).toString().left(200)) });
        }
    }
    const QJsonObject records
        = control.call(QStringLiteral("/__test/sync/records"), { { "userId", o.userId } });
    found += compareWithServer(local, records);
    found += appliedTwice(serverLog.applied);
    // The edits are judged against every record of the server and what both users of a shared
    // category did to them.
    const QJsonObject everything
        = control.call(QStringLiteral("/__test/sync/records"), { { "userId", o.userId }, { "all", true } });
    ServerLog bothLogs = serverLog;
    if (o.peerUserId > 0) {
        const QJsonObject peer
            = control.call(QStringLiteral("/__test/sync/applied"), { { "userId", o.peerUserId } });
        for (const QJsonValue &v : peer.value(QStringLiteral("applied")).toArray()) {
            bothLogs.applied.append(v);
        }
        for (const QJsonValue &v : peer.value(QStringLiteral("refused")).toArray()) {
            bothLogs.refused.append(v);
        }
    }
    EditExcuses excuses;
    excuses.keptServerAt = keptServerAt;
    excuses.keptServerOver = keptServerOver;
    excuses.copyOf = copies.copyOf;
    for (auto it = copies.gone.constBegin(); it != copies.gone.constEnd(); ++it) {
        excuses.leftRows.insert(it.key(), it->second);
    }
    QSet<QString> visible;
    for (const UploadedType &type : uploadedTypes()) {
        for (const QJsonValue &v : records.value(type.entity).toArray()) {
            visible.insert(editKey(type.entity, v.toObject().value(type.wireIdKey).toString()));
        }
    }
    for (const UploadedType &type : uploadedTypes()) {
        for (const QJsonValue &v : everything.value(type.entity).toArray()) {
            const QString key = editKey(type.entity, v.toObject().value(type.wireIdKey).toString());
            if (!visible.contains(key)) {
                excuses.unseen.insert(key);
            }
        }
    }
    for (const QJsonValue &v : records.value(QStringLiteral("category_member")).toArray()) {
        const QJsonObject member = v.toObject();
        if (member.value(QStringLiteral("userId")).toInteger() == o.userId
            && member.value(QStringLiteral("state")).toInteger() != 1) {
            excuses.lostRoots.insert(
                editKey(QStringLiteral("category"), member.value(QStringLiteral("categoryId")).toString()));
        }
    }
    excuses.givenUpCreations = givenUpCreations;
    excuses.closedUnanswered = closedUnanswered;
    excuses.givenUpMutations = givenUpMutations;
    found += lostEdits(edits, deviceIdOf(o), bothLogs, everything, local, excuses);
    found += refusalsUnsettled(refusalAnswers, edits, deviceIdOf(o), bothLogs, everything, local, excuses);
    if (!o.serve) {
        found += conflictsWithoutAWriter(conflictsAsked, deviceIdOf(o), serverLog, withoutRevision);
    }
    found += heldUnderChanged(heldUnder, everything);
    found += partFaults;
    if (found.isEmpty()) {
        return 0;
    }
    std::fprintf(stderr, "seed %llu (%s%s%s): the device and the server differ:\n",
        static_cast<unsigned long long>(o.seed), qPrintable(o.mode), o.name.isEmpty() ? "" : ", device ",
        qPrintable(o.name));
    // What the server did with each record concerned, to read the story from.
    QHash<QString, QStringList> storyOf;
    for (const auto &[list, applied] :
        { std::pair { &bothLogs.applied, true }, std::pair { &bothLogs.refused, false } }) {
        for (const QJsonValue &v : *list) {
            const QJsonObject e = v.toObject();
            storyOf[e.value(QStringLiteral("id")).toString()].append(
                QStringLiteral("#%1 %2 %3 (%4)")
                    .arg(e.value(QStringLiteral("at")).toInteger())
                    .arg(applied
                            ? QStringLiteral("rev %1").arg(e.value(QStringLiteral("rev")).toInteger())
                            : QStringLiteral("refused %1").arg(e.value(QStringLiteral("code")).toInteger()),
                        e.value(QStringLiteral("action")).toString(),
                        e.value(QStringLiteral("mutation_id")).toString().section(QLatin1Char(':'), -2)));
        }
    }
    for (const Divergence &d : found.mid(0, 40)) {
        std::fprintf(stderr, "  %s %s: %s\n", qPrintable(d.entity), qPrintable(d.id), qPrintable(d.what));
        if (storyOf.contains(d.id)) {
            std::fprintf(
                stderr, "    server: %s\n", qPrintable(storyOf.value(d.id).join(QStringLiteral(", "))));
        }
    }
    if (found.size() > 40) {
        std::fprintf(stderr, "  … and %lld more\n", static_cast<long long>(found.size() - 40));
    }
    return 1;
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
    self->say(QStringLiteral("conflict of %1 %2 (here syncTime %4 version %5): keep %3")
                  .arg(entityType, id, keepLocal ? QStringLiteral("local") : QStringLiteral("server"))
                  .arg(local.value(QStringLiteral("syncTime")).toInteger())
                  .arg(local.value(QStringLiteral("version")).toInteger()));
    self->conflictsAsked.append(editKey(entityType, id));
    if (!keepLocal) {
        self->keptServerAt.insert(editKey(entityType, id), self->editSeq);
        self->keptServerOver.insert(editKey(entityType, id),
            { local.value(QStringLiteral("syncTime")).toInteger(),
                local.value(QStringLiteral("version")).toInteger() });
    }
    co_return keepLocal ? SyncConflictResolveAction::keepLocal : SyncConflictResolveAction::keepServer;
}

namespace {
// The record ("entity\nid") a refusal of no special meaning names in its message, or empty.
QString recordNamedIn(const QString &content)
{
    static const QRegularExpression named(QStringLiteral("（(category|todo|tag) ([^）]+)）"));
    const QRegularExpressionMatch m = named.match(content);
    return m.hasMatch() ? editKey(m.captured(1), m.captured(2)) : QString();
}
} // namespace

QCoro::Task<std::optional<SyncDialogAnswer>> Device::answerQuestion(Device *self, SyncDialogRequest request)
{
    self->asked.append(request);
    // A question (it has a cancel button) that keeps or gives up a refused change; a refused
    // assignment is asked about in its own way.
    QString mutationId;
    if (!request.cancelText.isEmpty() && request.okText != QStringLiteral("取消指派")) {
        QCoro::Task<QString> finding = mutationAskedAbout(self, request, recordNamedIn(request.content));
        mutationId = co_await finding;
    }
    co_return reply(self, request, mutationId);
}

QCoro::Task<QString> Device::mutationAskedAbout(Device *self, SyncDialogRequest request, QString named)
{
    QCoro::Task<QJsonObject> asking
        = self->control.callAsync(QStringLiteral("/__test/sync/applied"), { { "userId", self->o.userId } });
    const QJsonObject log = co_await asking;
    self->notingAnswer = true;
    struct Done
    {
        Device *self;
        ~Done() { self->notingAnswer = false; }
    } done { self };
    const std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QList<FieldValue> args { self->o.userId };
    QCoro::Task<ResultSet> reading = db->rawQuery(
        QStringLiteral(
            "SELECT mutationId FROM SyncV2PendingMutation WHERE userId = ? AND state = 'inflight'"),
        args);
    const ResultSet rows = co_await reading;
    QSet<QString> inFlight;
    for (int i = 0; i < rows.rowCount(); ++i) {
        inFlight.insert(rows.at(i, 0).text());
    }
    const QString found = syncharness::mutationAskedAbout(log.value(QStringLiteral("refused")).toArray(),
        deviceIdOf(self->o), inFlight, request.content, named);
    if (found.isEmpty()) {
        self->say(QStringLiteral("no refusal in flight here fits the question %1").arg(request.content));
    }
    co_return found;
}

bool Device::closesFirstQuestion(const QString &key) const
{
    return qHash(key, size_t(o.seed)) % 3 == 0;
}

SyncDialogAnswer Device::reply(Device *self, const SyncDialogRequest &request, const QString &mutationId)
{
    // A question has a cancel button; a notice only its confirm button.
    const bool question = !request.cancelText.isEmpty();
    const bool withdrawAssignment = request.okText == QStringLiteral("取消指派");
    // A refusal of no special meaning names its record: a new list is retried once (and then
    // filled), given up the second time; an edit is given up, or (one in four) retried. The first
    // question about some records is closed without a button, which gives nothing up: it comes
    // again at a later run.
    // Each answer is noted by the mutation it is about: another change of the record is settled by
    // its own answer.
    if (const QString key = recordNamedIn(request.content); question && !key.isEmpty()) {
        const QString id = key.section(QLatin1Char('\n'), 1);
        if (!self->givesUp.contains(key) && !self->closedOnce.contains(key)
            && self->closesFirstQuestion(key)) {
            self->closedOnce.insert(key);
            if (!mutationId.isEmpty()) {
                self->closedUnanswered.insert(mutationId, self->editSeq);
            }
            self->retried = true;
            self->say(QStringLiteral("asked about %3: %1 %2 -> closed without a button")
                          .arg(request.title, request.content, mutationId));
            return SyncDialogAnswer::Closed;
        }
        self->closedUnanswered.remove(mutationId);
        bool retry = false;
        if (request.content.contains(QStringLiteral("新建")) && !self->givesUp.contains(key)) {
            retry = !self->creationsRefused.contains(key);
            self->creationsRefused.insert(key);
            if (retry) {
                self->fillAfterRetry.append(id);
            } else {
                self->givenUpCreations.insert(key);
                // In some schedules the user adds a task to the list as 放弃 is pressed.
                if (key.section(QLatin1Char('\n'), 0, 0) == QLatin1String("category")
                    && (qChecksum(key.toUtf8()) + self->o.seed) % 2 == 0) {
                    self->say(QStringLiteral("a task is added to %1 as its creation is given up").arg(id));
                    addWhileGivingUp(self, id);
                }
            }
        } else {
            retry = !self->givesUp.contains(key) && self->choices() % 4 == 0;
            if (!retry) {
                self->refusalAnswers.givenUpAt.insert(key, self->editSeq);
                self->givenUpComingBack.insert(key);
            }
        }
        if (!retry && !mutationId.isEmpty()) {
            self->givenUpMutations.insert(mutationId);
        }
        self->retried = self->retried || retry;
        self->say(QStringLiteral("asked about %4: %1 %2 -> %3")
                      .arg(request.title, request.content, retry ? request.okText : request.cancelText,
                          mutationId));
        return retry ? SyncDialogAnswer::Confirmed : SyncDialogAnswer::Cancelled;
    }
    // A refused assignment is withdrawn; some questions about one are closed first (the
    // assignment then stays, as after 「稍后」).
    if (question && withdrawAssignment && qHash(++self->assignmentQuestions, size_t(self->o.seed)) % 3 == 0) {
        self->say(
            QStringLiteral("asked: %1 %2 -> closed without a button").arg(request.title, request.content));
        return SyncDialogAnswer::Closed;
    }
    // A record refused for want of its parent (sent before it, a fault the check reports) is
    // retried: giving it up would remove what the user made and hide where it went.
    static const QRegularExpression noParent(
        QStringLiteral("^(categoryIndexId|parentIndexId|todoIndexId|tagIndexId) \\S+ 不存在$"));
    const bool retry = question && noParent.match(request.content).hasMatch();
    if (question && !retry && !withdrawAssignment && !mutationId.isEmpty()) {
        self->givenUpMutations.insert(mutationId);
    }
    self->retried = self->retried || retry;
    self->say(QStringLiteral("asked%5: %1 %2 %3 -> %4")
                  .arg(request.title, request.content, request.subContent,
                      retry || !question || withdrawAssignment ? request.okText : request.cancelText,
                      mutationId.isEmpty() ? QString() : QStringLiteral(" about ") + mutationId));
    return retry || !question || withdrawAssignment ? SyncDialogAnswer::Confirmed
                                                    : SyncDialogAnswer::Cancelled;
}

// Makes a category of this user's own, uploads it and shares it: the test server learns it as a
// shared root with this user as its owner, and the invite code comes through the sharing client.
QJsonObject Device::share(const QString &suffix)
{
    CategoryEntity c;
    c.categoryIndexId = QStringLiteral("shared-%1%2").arg(o.seed).arg(suffix);
    c.title = QStringLiteral("共享清单 %1%2").arg(o.seed).arg(suffix);
    c.color = QStringLiteral("#4dabf7");
    c.userId = o.userId;
    c.ownerId = o.userId;
    pump(CategoryService::instance().insert(c));
    sync();
    const QString code = QStringLiteral("invite-%1%2").arg(o.seed).arg(suffix);
    control.call(QStringLiteral("/__test/category"),
        { { "categoryId", c.categoryIndexId }, { "ownerId", o.userId }, { "inviteCode", code },
            { "members", QJsonObject { { QString::number(o.userId), "owner" } } } });
    const std::optional<QString> asked
        = test::drive(CategorySharingService::instance().getInviteCode(c.categoryIndexId));
    return { { "categoryId", c.categoryIndexId }, { "code", asked.value_or(QString()) } };
}

QJsonObject Device::command(const QStringList &words)
{
    const QString verb = words.value(0);
    say(QStringLiteral("step: ") + words.join(QLatin1Char(' ')));
    if (verb == QLatin1String("edit")) {
        for (int i = 0, n = words.value(1).toInt(); i < n; ++i) {
            pump(edit(this));
        }
    } else if (verb == QLatin1String("offline")) {
        // Edits made without a network, a category renamed among them; the sync comes later.
        network.connected = false;
        pump(script.renameCategory());
        pump(recordEdits(this, true));
        for (int i = 0, n = words.value(1).toInt(); i < n; ++i) {
            pump(edit(this));
        }
        network.connected = true;
        // The network is back: what waits is sent, as when the application regains the server.
        SyncV2All::startPushTask();
    } else if (verb == QLatin1String("shared-task")) {
        // Tasks made in a shared category and not yet sent when the category is lost.
        for (int i = 0, n = words.value(2).toInt(); i < n; ++i) {
            pump(script.taskIn(words.value(1)));
            pump(recordEdits(this, true));
        }
    } else if (verb == QLatin1String("sync")) {
        sync(script.chance(30) ? 1 + script.below(3) : 0);
    } else if (verb == QLatin1String("pull")) {
        record();
        pump(SyncV2All::startPullTask());
        pump(untilSyncIdle(this));
        record();
    } else if (verb == QLatin1String("fault")) {
        setFault();
    } else if (verb == QLatin1String("clear")) {
        control.call(QStringLiteral("/__test/sync/clear"), { { "deviceId", deviceIdOf(o) } });
    } else if (verb == QLatin1String("share")) {
        return share(words.size() > 1 ? QLatin1Char('-') + words.value(1) : QString());
    } else if (verb == QLatin1String("tree")) {
        pump(script.sharedTree(words.value(1)));
        pump(recordEdits(this, true));
    } else if (verb == QLatin1String("delete-held")) {
        // The user deletes a record the server holds without a revision here.
        pump(script.deleteHeld());
        pump(recordEdits(this, true));
    } else if (verb == QLatin1String("shared")) {
        // A member's edit of a shared category's record, usually made offline just before the
        // member loses the category or the right to change it.
        pump(script.sharedEdit(words.value(1), words.value(2)));
        pump(recordEdits(this, true));
    } else if (verb == QLatin1String("disconnect")) {
        network.connected = false;
    } else if (verb == QLatin1String("reconnect")) {
        // The network is back; "quietly": before anything asks for an upload (the user acts first).
        network.connected = true;
        if (words.value(1) != QLatin1String("quietly")) {
            SyncV2All::startPushTask();
        }
    } else if (verb == QLatin1String("join")) {
        // The sharing calls meet no server faults: they run on real time, so a slow reply under
        // load is not taken for a time-out by the fast fake clock.
        const std::optional<QJsonObject> joined
            = test::drive(CategorySharingService::instance().joinByCode(words.value(1)));
        pump(untilSyncIdle(this));
        record();
        return { { "joined", joined.has_value() } };
    } else if (verb == QLatin1String("unshare")) {
        // The signed-in user leaves, or the owner removes a member.
        const bool done = test::drive(
            CategorySharingService::instance().quit(words.value(1), words.value(2).toLongLong()));
        pump(untilSyncIdle(this));
        record();
        return { { "done", done } };
    } else if (verb == QLatin1String("role")) {
        // The owner makes a member a viewer, or an editor again.
        test::drive(CategorySharingService::instance().updateMemberRole(
            words.value(1), words.value(3), words.value(2).toLongLong()));
        pump(untilSyncIdle(this));
        record();
    } else if (verb == QLatin1String("refusals")) {
        // This device downloads: a refusal (a deletion's among them) may come without the server's
        // copy, and a conflict without the server's row.
        control.call(QStringLiteral("/__test/sync/mode"),
            { { "deviceId", deviceIdOf(o) }, { "strictParents", true }, { "refuseOneIn", 20 },
                { "seed", qint64(o.seed % 100000) }, { "refuseWithoutCopy", true },
                { "conflictWithoutRow", true } });
    } else if (verb == QLatin1String("settle")) {
        // What the application does when it is resumed, or told by the live connection that
        // something changed: one sync, and the runs that asks for.
        moveRefusedCategories();
        sync();
    } else if (verb == QLatin1String("check")) {
        return { { "same", compare() == 0 } };
    } else {
        return { { "error", QStringLiteral("unknown step ") + verb } };
    }
    return {};
}

bool Device::moveRefusedCategories()
{
    // The server's last word to this device on each category.
    const QJsonObject log = control.call(QStringLiteral("/__test/sync/applied"), { { "userId", o.userId } });
    QHash<QString, QJsonObject> last;
    for (const QString &list : { QStringLiteral("applied"), QStringLiteral("refused") }) {
        for (const QJsonValue &v : log.value(list).toArray()) {
            const QJsonObject e = v.toObject();
            const QString id = e.value(QStringLiteral("id")).toString();
            if (e.value(QStringLiteral("type")).toString() == QLatin1String("category")
                && e.value(QStringLiteral("mutation_id"))
                       .toString()
                       .startsWith(deviceIdOf(o) + QLatin1Char(':'))
                && e.value(QStringLiteral("at")).toInteger()
                    > last.value(id).value(QStringLiteral("at")).toInteger()) {
                last.insert(id, e);
            }
        }
    }
    QSet<QString> placedWrong;
    for (auto it = last.constBegin(); it != last.constEnd(); ++it) {
        if (it->value(QStringLiteral("code")).toInteger() == 40202) {
            placedWrong.insert(it.key());
        }
    }
    if (placedWrong.isEmpty()) {
        return false;
    }
    const std::shared_ptr<Database> db = test::drive(DBHelper::getDB());
    const ResultSet rows = test::drive(db->rawQuery(
        QStringLiteral("SELECT * FROM Category WHERE userId = ? AND syncState IN (0, 1) ORDER BY id"),
        { o.userId }));
    bool moved = false;
    for (int i = 0; i < rows.rowCount(); ++i) {
        CategoryEntity c = CategoryEntity::fromJson(rows.rowMap(i));
        if (placedWrong.contains(c.categoryIndexId)) {
            say(QStringLiteral("the user moves the refused category %1 to the top level")
                    .arg(c.categoryIndexId));
            c.parentIndexId.clear();
            pump(CategoryService::instance().update(c));
            pump(recordEdits(this, true));
            moved = true;
        }
    }
    return moved;
}

QList<QJsonObject> Device::serverRecords(const QString &entity, QString *idKey)
{
    const QJsonObject records
        = control.call(QStringLiteral("/__test/sync/records"), { { "userId", o.userId } });
    QList<QJsonObject> out;
    for (const UploadedType &type : uploadedTypes()) {
        if (type.entity == entity) {
            *idKey = type.wireIdKey;
            for (const QJsonValue &v : records.value(entity).toArray()) {
                out.append(v.toObject());
            }
        }
    }
    return out;
}

QJsonObject Device::serverRecord(const QString &entity, const QString &id)
{
    QString idKey;
    for (const QJsonObject &row : serverRecords(entity, &idKey)) {
        if (row.value(idKey).toString() == id) {
            return row;
        }
    }
    return {};
}

void Device::refuseNextSending(const QString &entity, const QString &id, int code, bool withCopy)
{
    const std::shared_ptr<Database> db = test::drive(DBHelper::getDB());
    const ResultSet rows
        = test::drive(db->rawQuery(QStringLiteral("SELECT mutationId FROM SyncV2PendingMutation WHERE "
                                                  "userId = ? AND entityType = ? AND entityId = ? AND "
                                                  "state = 'pending'"),
            { o.userId, entity, id }));
    if (rows.isEmpty()) {
        say(QStringLiteral("no change of %1 %2 waits to be sent").arg(entity, id));
        return;
    }
    const QString mutationId = rows.at(0, 0).text();
    const QString reason = code == 40300 ? QStringLiteral("没有修改权限") : QStringLiteral("暂不接受此修改");
    say(QStringLiteral("the server is to refuse %1 of %2 %3 with %4 %5 its copy")
            .arg(mutationId, entity, id)
            .arg(code)
            .arg(withCopy ? QStringLiteral("and") : QStringLiteral("without")));
    control.call(QStringLiteral("/__test/sync/script"),
        { { "deviceId", deviceIdOf(o) }, { "mutationId", mutationId }, { "errorCode", code },
            { "errorMessage", QStringLiteral("%1（%2 %3）").arg(reason, entity, id) },
            { "noSnapshot", !withCopy } });
}

void Device::applyElsewhere(const QJsonObject &mutation)
{
    QJsonObject m = mutation;
    m.insert(
        QStringLiteral("mutation_id"), QStringLiteral("elsewhere-%1:%2").arg(o.seed).arg(++madeElsewhere));
    say(QStringLiteral("another device: %1")
            .arg(QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact))));
    control.call(QStringLiteral("/__test/sync/apply"),
        { { "userId", o.userId }, { "deviceId", QStringLiteral("elsewhere-%1").arg(o.seed) },
            { "mutations", QJsonArray { m } } });
}

void Device::noteHeldUnder(
    const QString &entity, const QString &field, const QString &parentId, const QString &why)
{
    QString idKey;
    for (const QJsonObject &row : serverRecords(entity, &idKey)) {
        if (row.value(field).toString() == parentId) {
            heldUnder.append({ entity, row.value(idKey).toString(), field, parentId,
                row.value(QStringLiteral("syncState")).toInteger() != -1, why });
        }
    }
}

void Device::endWithTrashedCopyGivenUp()
{
    // This part's refusals are its own: the schedule's faults end first.
    control.call(QStringLiteral("/__test/sync/clear"), { { "deviceId", deviceIdOf(o) } });
    say(QStringLiteral("last part: a change given up for the server's copy, a task in the trash"));
    const DeviceScript::TaskFamily family = pump(script.taskFamily(QString()));
    pump(recordEdits(this, true));
    sync();
    const QJsonObject before = serverRecord(QStringLiteral("todo"), family.task);
    if (before.isEmpty()) {
        say(QStringLiteral("the task did not reach the server: the part ends here"));
        return;
    }
    network.connected = false;
    pump(script.retitleTask(family.task));
    pump(recordEdits(this, true));
    const qint64 now = Clock::instance().nowMs();
    applyElsewhere(
        { { "entity_type", "todo" }, { "action", "delete" }, { "base_rev", before.value("server_rev") },
            { "payload",
                QJsonObject { { "todoIndexId", family.task }, { "deleteTime", now }, { "syncTime", now },
                    { "version", before.value("version").toInteger() + 1 } } } });
    const QString why
        = QStringLiteral("a retitle of task %1 was given up for the server's copy, in the trash")
              .arg(family.task);
    for (const auto &[entity, field] : { std::pair { "todo", "parentIndexId" },
             std::pair { "todo_tag", "todoIndexId" }, std::pair { "trob", "todoIndexId" } }) {
        noteHeldUnder(QLatin1String(entity), QLatin1String(field), family.task, why);
    }
    givesUp.insert(editKey(QStringLiteral("todo"), family.task));
    refuseNextSending(QStringLiteral("todo"), family.task, 40900, true);
    network.connected = true;
    sync();
    // The other device takes the task back out of the trash; the schedule's last sync brings it.
    const QJsonObject trashed = serverRecord(QStringLiteral("todo"), family.task);
    const qint64 later = Clock::instance().nowMs();
    applyElsewhere(
        { { "entity_type", "todo" }, { "action", "upsert" }, { "base_rev", trashed.value("server_rev") },
            { "payload",
                QJsonObject { { "todoIndexId", family.task }, { "deleteTime", 0 }, { "syncTime", later },
                    { "version", trashed.value("version").toInteger() + 1 } } } });
}

void Device::endWithMoveRefusedWhileEdited()
{
    control.call(QStringLiteral("/__test/sync/clear"), { { "deviceId", deviceIdOf(o) } });
    say(QStringLiteral("last part: a task retitled while its move to another shared list is out"));
    const QString shared = pump(script.list());
    const QString own = pump(script.list());
    const QString task = pump(script.taskIn(shared));
    pump(recordEdits(this, true));
    sync();
    for (const auto &[entity, id] :
        { std::pair { "category", shared }, std::pair { "category", own }, std::pair { "todo", task } }) {
        if (serverRecord(QLatin1String(entity), id).isEmpty()) {
            say(QStringLiteral("%1 %2 did not reach the server: the part ends here")
                    .arg(QLatin1String(entity), id));
            return;
        }
    }
    control.call(QStringLiteral("/__test/category"),
        { { "categoryId", shared }, { "ownerId", o.userId },
            { "inviteCode", shared + QStringLiteral("-code") },
            { "members", QJsonObject { { QString::number(o.userId), "owner" } } } });
    pump(script.moveTask(task, own));
    pump(recordEdits(this, true));
    const qsizetype askedBefore = asked.size();
    dio.whenAnswered(task, [this, task] { return retitleWhileOut(this, task); });
    sync();
    const QString there
        = serverRecord(QStringLiteral("todo"), task).value(QStringLiteral("categoryIndexId")).toString();
    const std::shared_ptr<Database> db = test::drive(DBHelper::getDB());
    const ResultSet rows = test::drive(
        db->rawQuery(QStringLiteral("SELECT categoryIndexId FROM Todo WHERE userId = ? AND todoIndexId = ?"),
            { o.userId, task }));
    const QString here = rows.isEmpty() ? QString() : rows.at(0, 0).text();
    int told = 0;
    int toldRestored = 0;
    for (const SyncDialogRequest &r : asked.mid(askedBefore)) {
        if (r.title == QStringLiteral("无法同步移动")) {
            ++told;
            toldRestored += r.subContent.contains(QStringLiteral("已为你恢复到原清单")) ? 1 : 0;
        }
    }
    say(QStringLiteral("the move answered: the task is in '%1' here, in '%2' on the server, told %3 time(s)")
            .arg(here, there)
            .arg(told));
    if (there == shared && (here != shared || told != 1 || toldRestored != 1)) {
        partFaults.append({ QStringLiteral("todo"), task,
            QStringLiteral(
                "its move to another shared list, refused while a retitle was made, was not put back "
                "when the refusal came (the task in '%1' here, '%2' on the server; told %3 time(s), "
                "%4 of them as restored)")
                .arg(here, there)
                .arg(told)
                .arg(toldRestored) });
    }
    network.connected = true;
    SyncV2All::startPushTask();
    sync();
}

QCoro::Task<void> Device::retitleWhileOut(Device *self, QString todoId)
{
    co_await self->script.retitleTask(todoId);
    co_await recordEdits(self, true);
    // The network goes as the answer is taken: nothing more is sent before the part looks.
    self->network.connected = false;
}

void Device::endWithRowsFromBeforeRevisions()
{
    control.call(QStringLiteral("/__test/sync/clear"), { { "deviceId", deviceIdOf(o) } });
    say(QStringLiteral(
        "last part: rows kept as before revisions, changed and given up before the first download"));
    const QString list = pump(script.list());
    pump(script.taskIn(list));
    pump(script.taskIn(list));
    const DeviceScript::TaskFamily family = pump(script.taskFamily(QString()));
    const QString trashed = pump(script.taskIn(QString()));
    const QString deleted = pump(script.list());
    pump(script.taskIn(deleted));
    pump(recordEdits(this, true));
    sync();
    for (const auto &[entity, id] : { std::pair { "category", list }, std::pair { "todo", family.task },
             std::pair { "todo", trashed }, std::pair { "category", deleted } }) {
        if (serverRecord(QLatin1String(entity), id).isEmpty()) {
            say(QStringLiteral("%1 %2 did not reach the server: the part ends here")
                    .arg(QLatin1String(entity), id));
            return;
        }
    }
    // What an application from before revisions kept: every row in step at revision 0, nothing
    // marked as held by the server, and no download cursor (its next download is its first).
    const std::shared_ptr<Database> db = test::drive(DBHelper::getDB());
    for (const UploadedType &type : uploadedTypes()) {
        if (type.entity == QLatin1String("template")) {
            continue; // made after revisions came
        }
        const QString inStep = QStringLiteral(" WHERE userId = ? AND syncState IN (100, -2)");
        const ResultSet rows = test::drive(db->rawQuery(
            QStringLiteral("SELECT %1 FROM %2").arg(type.localIdKey, type.table) + inStep, { o.userId }));
        for (int i = 0; i < rows.rowCount(); ++i) {
            withoutRevision.insert(editKey(type.entity, rows.at(i, 0).text()));
        }
        test::drive(db->rawUpdate(
            QStringLiteral("UPDATE %1 SET serverRev = 0").arg(type.table) + inStep, { o.userId }));
    }
    test::drive(db->rawDelete(
        QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE userId = ? AND state = 'server_held'"),
        { o.userId }));
    for (const SyncEntityDesc &desc : SyncEntityDesc::all()) {
        if (!desc.cursorKey.isEmpty()) {
            test::drive(SpUtil::remove(desc.cursorKey));
        }
    }
    test::drive(SpUtil::remove(SyncV2All::categoryMemberCursorKey()));
    network.connected = false;
    pump(script.renameList(list));
    pump(script.retitleTask(family.task));
    pump(script.trashTask(trashed));
    pump(script.deleteList(deleted));
    pump(recordEdits(this, true));
    const auto giveUp = [&](const QString &entity, const QString &id, const QString &what) {
        givesUp.insert(editKey(entity, id));
        refuseNextSending(entity, id, 40300, false);
        return QStringLiteral("%1 %2, held without a revision, was given up without the server's copy")
            .arg(what, id);
    };
    noteHeldUnder(QStringLiteral("todo"), QStringLiteral("categoryIndexId"), list,
        giveUp(QStringLiteral("category"), list, QStringLiteral("a rename of list")));
    const QString why = giveUp(QStringLiteral("todo"), family.task, QStringLiteral("a retitle of task"));
    for (const auto &[entity, field] : { std::pair { "todo", "parentIndexId" },
             std::pair { "todo_tag", "todoIndexId" }, std::pair { "trob", "todoIndexId" } }) {
        noteHeldUnder(QLatin1String(entity), QLatin1String(field), family.task, why);
    }
    giveUp(QStringLiteral("todo"), trashed, QStringLiteral("a move to the trash of task"));
    // Back online, the application's first sync: a download from revision 0, then the upload.
    network.connected = true;
    sync();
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
            const int count = 3 + script.below(10);
            for (int i = 0; i < count; ++i) {
                pump(edit(this));
            }
            // A new tree whose list the server may refuse, its children made with it.
            if (o.mode == QLatin1String("refusals") && script.chance(60)) {
                pump(script.newTree());
                pump(recordEdits(this, true));
            }
            if ((o.mode == QLatin1String("faults") || o.mode == QLatin1String("refusals"))
                && script.chance(75)) {
                setFault();
            }
            sync(script.chance(40) ? 1 + script.below(4) : 0);
        }
        if (o.mode == QLatin1String("refusals")) {
            // Last, edits of tasks the server holds, each synced at once: a refusal given up here
            // is followed by no other edit of the record.
            for (int i = 0; i < 6; ++i) {
                pump(script.taskEdit());
                pump(recordEdits(this, true));
                sync();
            }
        }
        if (o.mode == QLatin1String("dbfaults")) {
            for (int i = 0, n = 2 + script.below(6); i < n; ++i) {
                pump(edit(this));
            }
            sweepDatabaseFaults();
        }
        // Some schedules end with changes given up that must leave what the server holds under
        // their record as it is (a process killed or failing its database steps ends otherwise).
        if (o.mode == QLatin1String("faults") || o.mode == QLatin1String("interleave")
            || o.mode == QLatin1String("refusals")) {
            // Chosen apart from the mode (the seed's rest by 8), so that each mode meets both.
            if ((o.seed / 8) % 4 == 0) {
                endWithTrashedCopyGivenUp();
            } else if ((o.seed / 8) % 4 == 1) {
                endWithRowsFromBeforeRevisions();
            } else if ((o.seed / 8) % 4 == 2) {
                endWithMoveRefusedWhileEdited();
            }
        }
    }
    killAt = 0;
    if (o.resume) {
        // What the ended process did after its last look: its user's edits (a record deleted
        // before it was ever sent is gone outright).
        pump(recordEdits(this, true));
    }
    // The faults end; the device syncs as the sync button (or a start of the application) does.
    control.call(QStringLiteral("/__test/sync/clear"), { { "deviceId", deviceIdOf(o) } });
    sync();
    if (moveRefusedCategories()) {
        sync();
    }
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
        { "mode", "faults | dbfaults | kill | interleave | refusals", "mode", "faults" },
        { "resume", "continue a profile left by an ended process: upload until drained, then compare" },
        { "verbose", "log what the schedule does" },
        { "serve", "take the steps from stdin, one a line, and answer each with a JSON line" },
        { "name", "the device's name among the user's devices", "name" },
        { "token", "the user's session token", "token" },
        { "peer-user", "the other user of a shared category", "id" },
        { "check-rules", "judge the harness's own stories by its rules, and nothing else" } });
    parser.process(app);
    if (parser.isSet("check-rules")) {
        return checkRules();
    }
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
