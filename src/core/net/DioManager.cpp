/*
 * Carries one API call from its description to a raw reply. exchange() refuses or stops early when
 * there is no configuration or no network, then builds the address, body and signed headers once.
 * send() loops over attempts, taking a pool slot for each and pausing between them, while
 * sendOnce() performs a single HTTP request under its own timers. Apart from that path, a
 * process-wide flag remembers whether the server was last found unreachable and triggers a handler
 * when it answers again.
 */
#include "core/net/DioManager.h"

#include "core/base/Clock.h"
#include "core/base/ClockTimer.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/net/ApiConfig.h"
#include "core/net/NetworkChecker.h"
#include "core/net/RedirectGuard.h"
#include "core/net/TokenStore.h"
#include "core/shell/PackageUtil.h"
#include "core/toolkit/ToastUtil.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QVersionNumber>

#include <algorithm>

namespace tarnwick {

namespace {
// When set, instance() returns this object instead of the built-in one. It is a plain pointer that
// is never deleted here, so whoever installs a manager keeps it alive and resets this to null
// before destroying it.
DioManager *g_installedDio = nullptr;

// Whether the last request (or the live connection) found the server unreachable, and who is
// told when it answers again.
struct ServerReach
{
    bool unreachable = false;
    std::function<void()> regained;
};

ServerReach &serverReach()
{
    // One state for the whole process: the static functions below share it whichever manager is
    // installed.
    static ServerReach reach;
    return reach;
}

bool isHealthz(const QString &path)
{
    return path == QLatin1StringView("/healthz");
}
bool isSyncV2(const QString &path)
{
    return path.startsWith(QLatin1StringView("/sync/v2/"));
}
const QString kHistoryPath = QStringLiteral("/sync/v2/todo/history/list");

// The statuses the retry stage sends again.
bool isRetryableStatus(int status)
{
    // A status not listed is final: 501 and 505 are left out although they are server errors, and
    // so are 400, 401 and 404.
    static const int statuses[]
        = { 408, 429, 440, 460, 499, 500, 502, 503, 504, 520, 521, 522, 523, 524, 525, 527, 598, 599 };
    return std::find(std::begin(statuses), std::end(statuses), status) != std::end(statuses);
}

QString appBuildNumber()
{
    if (PackageUtil *package = PackageUtil::instance()) {
        return package->buildNumber();
    }
    // Before the package information is read: the same number from the application version.
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    // Version 1.2.3 gives 10203. Minor and micro numbers must stay below 100, or two versions
    // could yield the same number.
    return QString::number(v.majorVersion() * 10000 + v.minorVersion() * 100 + v.microVersion());
}
} // namespace

// One request ready to send (again, on a retry).
struct DioManager::Prepared
{
    ApiMethod method = ApiMethod::GET;
    QString path;
    QUrl url;
    // Built once in exchange(), so a retry carries the same timestamp and signature as the first
    // attempt.
    RequestSigner::Headers headers;
    // Selects which of the next two members is sent: `form` for Form, otherwise `json`.
    Exchange::Body body = Exchange::Body::Form;
    QJsonObject form;
    QByteArray json;
    CancelToken cancel;
};

// How one attempt ended.
struct DioManager::Attempt
{
    enum class Timeout { None, Connect, Receive };
    // True for any status from 200 to 299; send() then separates 200 from the rest.
    bool ok = false;
    // Stays 0 when no HTTP status arrived, and is set back to 0 when the client ended the attempt
    // itself.
    int status = 0;
    QString statusText;
    QByteArray body;
    QString failure;
    Timeout timeout = Timeout::None;
    bool cancelled = false;
    // The server sent the request on to another host, which was not followed.
    bool redirectRefused = false;
};

DioManager &DioManager::instance()
{
    if (g_installedDio) {
        return *g_installedDio;
    }
    // Made on first use and never destroyed: requests may still finish while the process ends.
    static DioManager *network = new DioManager(QCoreApplication::instance());
    return *network;
}

void DioManager::setInstance(DioManager *manager)
{
    g_installedDio = manager;
}

DioManager::DioManager(QObject *parent)
    : QObject(parent)
{
}

DioManager::~DioManager() = default;

// Keeps a single handler: a later call replaces the earlier one, and an empty function switches
// the notice off.
void DioManager::setServerRegainedHandler(std::function<void()> handler)
{
    serverReach().regained = std::move(handler);
}

// Acts only on the change from unreachable to reachable, so ordinary answers cost one test and do
// not call the handler.
void DioManager::noteServerAnswered()
{
    ServerReach &reach = serverReach();
    if (!reach.unreachable) {
        return;
    }
    // Cleared before the handler is queued or run, so a further answer in the meantime does not
    // announce the same recovery twice.
    reach.unreachable = false;
    LogUtil::i(QStringLiteral("the server answers again"));
    if (!reach.regained) {
        return;
    }
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // After the answer's own caller has taken it, never inside it.
        QMetaObject::invokeMethod(app, reach.regained, Qt::QueuedConnection);
    } else {
        reach.regained();
    }
}

void DioManager::noteServerUnreachable()
{
    ServerReach &reach = serverReach();
    if (!reach.unreachable) {
        reach.unreachable = true;
        LogUtil::i(QStringLiteral("the server does not answer"));
    }
}

bool DioManager::isServerUnreachable()
{
    return serverReach().unreachable;
}

// Sorts a finished exchange by whether the server is working, not by whether the call succeeded. A
// 404 counts as an answer because the server produced it, while a 503 counts as unreachable.
void DioManager::noteReachability(const RawReply &raw)
{
    switch (raw.kind) {
    case RawReply::Kind::Offline:
        noteServerUnreachable();
        return;
    case RawReply::Kind::Failure:
        if (raw.status == 0 || raw.status >= 500) {
            noteServerUnreachable();
        } else {
            noteServerAnswered();
        }
        return;
    case RawReply::Kind::OtherSuccess:
    case RawReply::Kind::Ok:
        noteServerAnswered();
        return;
    }
}

QString DioManager::truncateForLog(const QString &text)
{
    constexpr qsizetype kMax = 2000;
    // Exactly 2000 characters pass unchanged; 2001 are cut to 2000 plus the marker, so the result
    // can exceed the limit by the marker's length.
    if (text.size() <= kMax) {
        return text;
    }
    return text.left(kMax) + QStringLiteral("...<truncated>");
}

QCoro::Task<bool> DioManager::isConnectedNetwork()
{
    const NetworkChecker::Answer answer = co_await NetworkChecker::instance().check();
    if (!answer.failure.isEmpty()) {
        LogUtil::d(QStringLiteral("connectivity check failed, fallback to connected: ") + answer.failure);
    } else {
        LogUtil::d(QStringLiteral("connectivityResult = ") + answer.detail);
    }
    // Both branches above only log. The fallback is part of the checker's answer, whose
    // `connected` is returned as it stands.
    co_return answer.connected;
}

// Reads the user, token and clock at the moment of the call, so a new sign-in takes effect with
// the next exchange. `params` and `data` go into the signature and must be the values that are
// sent. Without stored values the user id is -1 and the device id "xxx".
RequestSigner::Headers DioManager::getHeader(
    ApiMethod method, const QJsonObject &params, const QJsonObject &data) const
{
    RequestSigner::Identity identity;
    identity.userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    identity.token = TokenStore::token();
    identity.timestampMs = Clock::instance().nowMs();
    identity.appVersion = appBuildNumber();
    identity.deviceId = SpUtil::getString(QStringLiteral("device_id"), QStringLiteral("xxx"));
    return RequestSigner::headers(identity, method, params, data, ApiConfig::current().signingConstant);
}

// The precise problem goes to the log alone; the user and the returned error get the same general
// text.
ErrorEntity DioManager::decodeFailure(const QString &path, const QString &problem)
{
    LogUtil::e(QStringLiteral("api reply unreadable: path=") + path + QStringLiteral(", error=") + problem);
    ToastUtil::showError(unreadableReplyText());
    return createErrorEntity(unreadableReplyText());
}

// The tests are independent, so a sync reply with code 500 is logged by the first and by the last.
void DioManager::logEnvelope(const QString &path, int code, const QString &message)
{
    if (isSyncV2(path)) {
        LogUtil::d(
            QStringLiteral("sync v2 http resp: path=%1, code=%2, msg=%3").arg(path).arg(code).arg(message));
    }
    if (isHealthz(path)) {
        LogUtil::d(QStringLiteral("healthz decoded: code=%1, msg=%2").arg(code).arg(message));
    }
    if (code != 200) {
        LogUtil::d(QStringLiteral("entity.code = %1, entity.message = %2").arg(code).arg(message));
    }
}

// Returns failures as a RawReply with a kind instead of throwing them itself. The checks come
// first, so neither a pool slot nor a signature is spent on a call that cannot go out.
QCoro::Task<DioManager::RawReply> DioManager::exchange(Exchange exchange)
{
    const bool healthz = isHealthz(exchange.path);
    if (healthz) {
        LogUtil::d(QStringLiteral("healthz request enter: method=") + apiMethodToString(exchange.method)
            + QStringLiteral(", path=") + exchange.path);
    }
    const ApiConfig &config = ApiConfig::current();
    if (!config.isConfigured()) {
        // Nothing is ever sent unsigned or to an address the user did not configure.
        LogUtil::w(
            QStringLiteral("api call refused (") + config.problem + QStringLiteral("): ") + exchange.path);
        co_return RawReply { RawReply::Kind::Failure, 0, ApiConfig::notConfiguredMessage(), {} };
    }
    const bool online = co_await isConnectedNetwork();
    if (healthz) {
        LogUtil::d(QStringLiteral("healthz connectivity: online=")
            + (online ? QStringLiteral("true") : QStringLiteral("false")));
    }
    if (!online) {
        // Carries no text: the kind alone tells the caller that the device is offline, which keeps
        // it apart from a failed request.
        co_return RawReply { RawReply::Kind::Offline, 0, {}, {} };
    }

    Prepared prepared;
    prepared.method = exchange.method;
    prepared.path = exchange.path;
    prepared.url = config.baseUrl;
    // The base address keeps its own path: with a base path of "/v1", the call "/healthz" goes to
    // "/v1/healthz".
    prepared.url.setPath(config.baseUrl.path() + exchange.path);
    // An empty query is not set at all, so the address does not end in a bare question mark.
    if (!exchange.params.isEmpty()) {
        QUrlQuery query;
        for (const QString &key : RequestSigner::sortedKeys(exchange.params)) {
            // The value exactly as signed; QUrlQuery encodes what a query must not carry raw.
            QString value = RequestSigner::valueText(exchange.params.value(key));
            // The percent sign must be replaced first. "a&b" becomes "a%26b"; done last, that step
            // would turn it into "a%2526b" and the server would read a different value from the
            // one signed.
            value.replace(QLatin1Char('%'), QStringLiteral("%25"))
                .replace(QLatin1Char('&'), QStringLiteral("%26"))
                .replace(QLatin1Char('='), QStringLiteral("%3D"))
                .replace(QLatin1Char('+'), QStringLiteral("%2B"))
                .replace(QLatin1Char('#'), QStringLiteral("%23"));
            query.addQueryItem(key, value);
        }
        prepared.url.setQuery(query);
    }
    prepared.body = exchange.body;
    prepared.cancel = exchange.cancel;
    if (exchange.body == Exchange::Body::Form) {
        prepared.form = exchange.form;
        prepared.headers = getHeader(exchange.method, exchange.params, exchange.form);
    } else {
        // QJsonDocument is built from an array or an object, hence the two branches. A value that
        // is neither becomes an empty object and is sent as "{}".
        prepared.json = exchange.json.isArray()
            ? QJsonDocument(exchange.json.toArray()).toJson(QJsonDocument::Compact)
            : QJsonDocument(exchange.json.toObject()).toJson(QJsonDocument::Compact);
        prepared.headers = getHeader(exchange.method, exchange.params, exchange.json.toObject());
    }
    if (isSyncV2(exchange.path)) {
        LogUtil::d(QStringLiteral("sync v2 http req: url=") + config.baseUrl.toString() + exchange.path);
    }
    if (healthz) {
        LogUtil::d(QStringLiteral("healthz sending: url=") + prepared.url.toString());
    }
    const RawReply raw = co_await send(std::move(prepared));
    // The body is logged for this one path and only for status 200, shortened because a history
    // list can be long.
    if (exchange.path == kHistoryPath && raw.kind == RawReply::Kind::Ok) {
        LogUtil::d(
            QStringLiteral("todo history list resp body: ") + truncateForLog(QString::fromUtf8(raw.body)));
    }
    co_return raw;
}

// The order of the tests matters: a cancelled, refused or timed-out attempt has its status reset
// to 0, so it has to be recognised by its flags before the status is looked at.
bool DioManager::shouldRetry(const Attempt &attempt, const Prepared &prepared) const
{
    if (attempt.cancelled || attempt.redirectRefused) {
        return false;
    }
    if (attempt.timeout == Attempt::Timeout::Receive) {
        // The server may have applied a request it did not answer in time: only reads, and the
        // mutation upload (which the server de-duplicates by mutation id), are sent again.
        return prepared.method == ApiMethod::GET || prepared.path == QLatin1StringView("/sync/v2/mutate");
    }
    if (attempt.status > 0) {
        return isRetryableStatus(attempt.status);
    }
    // What remains has no HTTP status: a connect timeout or a network error, which is worth
    // another attempt.
    return true;
}

// Repeats sendOnce() until it succeeds, fails for good or is cancelled; the loop has no other way
// out than its returns. `prepared` is taken by value so that it lives in this coroutine's frame
// across the waits.
QCoro::Task<DioManager::RawReply> DioManager::send(Prepared prepared)
{
    // The full encoded address is the pool's key, so acquire and release must use this same
    // string.
    const QString address = prepared.url.toString(QUrl::FullyEncoded);
    // The list of delays also sets the number of retries: three delays allow up to four attempts.
    const int maxRetries = int(m_options.retryDelaysMs.size());
    for (int retry = 0;; ++retry) {
        // A slot is taken anew for each attempt and not held during the pause between them, so
        // other requests can run meanwhile.
        const bool granted = co_await m_pool.acquire(address, prepared.cancel);
        // Happens on cancel only, and no slot was taken, so there is nothing to release.
        if (!granted) {
            co_return RawReply { RawReply::Kind::Failure, 0, QStringLiteral("请求已取消"), {} };
        }
        if (isHealthz(prepared.path)) {
            LogUtil::d(QStringLiteral("healthz interceptor onRequest next: uri=") + address);
        }
        const Attempt attempt = co_await sendOnce(&prepared);
        // Released before the outcome is examined, so each of the returns below leaves the pool
        // balanced.
        m_pool.release(address);
        if (isHealthz(prepared.path)) {
            if (attempt.ok) {
                LogUtil::d(QStringLiteral("healthz interceptor onResponse: uri=") + address);
            } else {
                LogUtil::e(QStringLiteral("healthz interceptor onError: uri=") + address
                    + QStringLiteral(", error=") + attempt.failure);
            }
        }
        if (isSyncV2(prepared.path)) {
            LogUtil::d(QStringLiteral("sync v2 http status: path=%1, status=%2")
                           .arg(prepared.path)
                           .arg(attempt.status));
        }
        if (attempt.ok) {
            if (attempt.status == 200) {
                if (isHealthz(prepared.path)) {
                    LogUtil::d(QStringLiteral("healthz response: status=200, body=")
                        + QString::fromUtf8(attempt.body));
                }
                co_return RawReply { RawReply::Kind::Ok, 200, {}, attempt.body };
            }
            if (isSyncV2(prepared.path)) {
                LogUtil::e(QStringLiteral("sync v2 http non-200: path=") + prepared.path
                    + QStringLiteral(", body=") + truncateForLog(QString::fromUtf8(attempt.body)));
            }
            // A status such as 204 ends here: it is no failure and is not retried, but its body is
            // not passed on.
            co_return RawReply { RawReply::Kind::OtherSuccess, attempt.status, attempt.statusText, {} };
        }
        // `retry` starts at 0, so with three delays the values 0, 1 and 2 may wait and 3 gives up.
        // This test also keeps the index into the delay list below in range.
        if (retry >= maxRetries || !shouldRetry(attempt, prepared)) {
            if (isSyncV2(prepared.path)) {
                LogUtil::e(QStringLiteral("sync v2 http failure: path=%1, status=%2, error=%3")
                               .arg(prepared.path)
                               .arg(attempt.status)
                               .arg(attempt.failure));
            }
            co_return RawReply { RawReply::Kind::Failure, attempt.status, attempt.failure, {} };
        }
        const qint64 wait = m_options.retryDelaysMs.at(retry);
        LogUtil::d(QStringLiteral("retry %1/%2 in %3 ms: %4 %5")
                       .arg(retry + 1)
                       .arg(maxRetries)
                       .arg(wait)
                       .arg(prepared.path, attempt.failure));
        Q_EMIT retryScheduled(prepared.path, retry + 1, wait);
        co_await ClockDelay { wait };
        // The pause itself does not listen for a cancel, so it is checked once the pause is over,
        // before the next attempt starts.
        if (prepared.cancel.isCancelled()) {
            co_return RawReply { RawReply::Kind::Failure, 0, QStringLiteral("请求已取消"), {} };
        }
    }
}

// Runs one HTTP request and puts its outcome into an Attempt. Timers, the cancel listener and the
// redirect guard only set a flag and end the reply; the single wait below then resumes and the
// flags are turned into a result. The pointer must stay valid until this finishes, which send()
// ensures by awaiting it.
QCoro::Task<DioManager::Attempt> DioManager::sendOnce(const Prepared *preparedPointer)
{
    const Prepared &prepared = *preparedPointer;
    if (!m_network) {
        // Created with the first request and then reused; as a child of this object it goes when
        // the manager does.
        m_network = new QNetworkAccessManager(this);
    }
    QNetworkRequest request(prepared.url);
    // The signed headers carry the token: a redirect is followed only on the API's own origin.
    RedirectGuard::prepare(request);
    for (const auto &[name, value] : prepared.headers) {
        request.setRawHeader(name, value.toUtf8());
    }
    // Our own connect and receive timers below (on the injectable clock) replace Qt's.
    request.setTransferTimeout(0);

    const QByteArray verb = apiMethodVerb(prepared.method);
    QNetworkReply *reply = nullptr;
    if (prepared.body == Exchange::Body::Form) {
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const QJsonObject &form = prepared.form;
        // Keys and value texts come from the RequestSigner helpers, so the fields are not
        // formatted separately here.
        for (const QString &key : RequestSigner::sortedKeys(form)) {
            QHttpPart part;
            QString name = key;
            // A raw quote would end the quoted name early: a"b is sent as a%22b.
            name.replace(QLatin1Char('"'), QStringLiteral("%22"));
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                QStringLiteral("form-data; name=\"%1\"").arg(name).toUtf8());
            part.setBody(RequestSigner::valueText(form.value(key)).toUtf8());
            multipart->append(part);
        }
        reply = m_network->sendCustomRequest(request, verb, multipart);
        // The parts are read while the request is sent, so they must outlive this block; as a
        // child of the reply they are deleted together with it.
        multipart->setParent(reply);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply = m_network->sendCustomRequest(request, verb, prepared.json);
    }

    // The callbacks below write to this through references. It lives in the coroutine's frame,
    // which stays in place while the reply is awaited.
    Attempt attempt;
    RedirectGuard::watch(reply, prepared.url, [&attempt](const QUrl &) { attempt.redirectRefused = true; });
    ClockTimer connectTimer;
    ClockTimer receiveTimer;
    connectTimer.setSingleShot(true);
    receiveTimer.setSingleShot(true);
    bool sent = false;
    const qint64 receiveMs = m_options.receiveTimeoutMs;
    // Moves from the connect phase to the receive phase. Two signals can report it, so the flag
    // makes the first one count and keeps requestSent from being emitted twice for one attempt.
    const auto markSent = [this, &prepared, &sent, &connectTimer, &receiveTimer, receiveMs] {
        if (!sent) {
            sent = true;
            connectTimer.stop();
            receiveTimer.start(receiveMs);
            Q_EMIT requestSent(prepared.path);
        }
    };
    QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, markSent);
    // Bytes that have gone out prove that the connection stands, so upload progress ends the
    // connect phase as well. A report of 0 bytes proves nothing and is ignored.
    QObject::connect(reply, &QNetworkReply::uploadProgress, &connectTimer, [&markSent](qint64 done, qint64) {
        if (done > 0) {
            markSent();
        }
    });
    // Each sign of life starts the receive timer afresh, so it limits silence and not the total
    // time: with a limit of 10 s, a download that delivers something every 5 s may go on for
    // minutes.
    const auto receiving = [&sent, &receiveTimer, receiveMs] {
        if (sent) {
            receiveTimer.start(receiveMs);
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &receiveTimer, receiving);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &receiveTimer, receiving);
    QObject::connect(&connectTimer, &ClockTimer::timeout, reply, [&attempt, reply] {
        // Set before abort(), which can finish the reply at once; the reason must be in place by
        // the time the wait resumes.
        attempt.timeout = Attempt::Timeout::Connect;
        reply->abort();
    });
    QObject::connect(&receiveTimer, &ClockTimer::timeout, reply, [&attempt, reply] {
        attempt.timeout = Attempt::Timeout::Receive;
        reply->abort();
    });
    // If the cancel came between the grant of the slot and this point, the listener runs at once
    // and the reply is aborted right here.
    const int cancelListener = prepared.cancel.onCancel([&attempt, reply] {
        attempt.cancelled = true;
        reply->abort();
    });
    connectTimer.start(m_options.connectTimeoutMs);

    // Because of that immediate abort the reply may be finished already, and then there is nothing
    // to wait for.
    if (!reply->isFinished()) {
        // No limit is given because the two timers above end a stalled request.
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    }
    // The listener refers to `attempt` and `reply`, while the token's state is shared with the
    // caller and can outlive both. Left in place, a later cancel would touch memory that is gone.
    prepared.cancel.removeListener(cancelListener);
    connectTimer.stop();
    receiveTimer.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    attempt.status = status.isValid() ? status.toInt() : 0;
    attempt.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // The client's own reasons come before the status: a reply aborted in the middle of its body
    // may already show 200 and would otherwise pass as a success.
    if (attempt.cancelled) {
        attempt.failure = QStringLiteral("请求已取消");
    } else if (attempt.redirectRefused) {
        attempt.failure = QStringLiteral("服务器把请求转到了其他地址，已拒绝");
    } else if (attempt.timeout == Attempt::Timeout::Connect) {
        attempt.failure = QStringLiteral("连接超时");
    } else if (attempt.timeout == Attempt::Timeout::Receive) {
        attempt.failure = QStringLiteral("接收超时");
    } else if (attempt.status >= 200 && attempt.status <= 299) {
        attempt.ok = true;
        attempt.body = reply->readAll();
    } else if (attempt.status > 0) {
        // Outside 200-299 the body is not read: the status is the failure.
        attempt.failure = QStringLiteral("HTTP %1 %2").arg(attempt.status).arg(attempt.statusText).trimmed();
    } else {
        attempt.failure = reply->errorString();
    }
    // Hides a status that arrived before the client gave up. A receive timeout after a 200 header
    // is thus reported with status 0, like an attempt that got no answer.
    if (attempt.timeout != Attempt::Timeout::None || attempt.cancelled || attempt.redirectRefused) {
        attempt.status = 0;
    }
    // Must follow the reads of status, body and error text above. Deletion is left to the event
    // loop because the reply's own signal may still be running further up the stack.
    reply->deleteLater();
    co_return attempt;
}

} // namespace tarnwick
