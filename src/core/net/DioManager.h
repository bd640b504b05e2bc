#pragma once

#include "core/net/ApiMethod.h"
#include "core/net/BaseEntity.h"
#include "core/net/CancelToken.h"
#include "core/net/ConnectionPool.h"
#include "core/net/RequestSigner.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace tarnwick {

// The one client of the application's REST API. Every call is signed (RequestSigner), passes the
// retry stage and the pool of 6 connections, and completes with a BaseEntity: it never throws.
//
// Typical calls (records decode with their own strict fromJson). Build the arguments in a named
// variable before the co_await: g++ 12 destroys a braced or defaulted argument of a co_await
// expression twice.
//
//   auto reply = co_await DioManager::instance().request<AppUpdateEntity>(
//       ApiMethod::GET, QStringLiteral("/console/appUpdate/v1"));
//   if (reply.isSuccess()) use(*reply.data);      // else show reply.message
//
//   DioManager::RequestArgs<NoData> args { .data = { { "categoryId", id }, { "quitUserId", userId } } };
//   co_await dio.request<NoData>(ApiMethod::POST, QStringLiteral("/sync/quitCategory"), args);
//   DioManager::RequestArgs<QJsonObject, QList<QJsonObject>> list { .params = { { "categoryId", id } } };
//   co_await dio.requestList<QJsonObject>(ApiMethod::GET, QStringLiteral("/sync/getCategoryMembers"), list);
//   co_await dio.requestJson<QJsonObject>(ApiMethod::POST, QStringLiteral("/sync/v2/pull"), body);
//
// Outcomes (code of the result):
//   200            the server accepted; `data` holds the decoded record (a call that expects a
//                  record and gets none fails with -1 instead: a form call as an unreadable
//                  reply, a JSON call with the server's "msg" and no toast, for its caller to
//                  show where it shows its failures)
//   other envelope the server refused: code and "msg" as sent (the form call also runs `error`)
//   404            no network connection; nothing was sent, no callback runs
//   201-299        an unexpected success status, with its status text
//   -1             transport failure after the retries (any HTTP status outside 200-299, time-out,
//                  TLS failure), a redirect to another host (never followed, never retried), no
//                  server configured, an unreadable reply (also shown as an error toast) or a
//                  cancelled call
class DioManager : public QObject
{
    Q_OBJECT
public:
    // Arguments of a form call. `D` is what `success` receives: the record, or the list of
    // records for requestList.
    template <typename R, typename D = R> struct RequestArgs
    {
        // Form fields (the body, also for GET) and query parameters.
        QJsonObject data {};
        QJsonObject params {};
        // Run before the call completes: `success` with the data on code 200, `error` on every
        // other outcome but "offline".
        std::function<void(const D &)> success {};
        std::function<void(const ErrorEntity &)> error {};
        Decoder<R> decoder = defaultDecoder<R>();
        CancelToken cancel {};
    };
    // Arguments of a JSON call.
    template <typename R> struct JsonArgs
    {
        QJsonObject params {};
        Decoder<R> decoder = defaultDecoder<R>();
        CancelToken cancel {};
    };

    // Client settings; tests shorten the waits.
    struct Options
    {
        // Waits before the 1st, 2nd and 3rd retry.
        QList<qint64> retryDelaysMs { 1000, 3000, 5000 };
        qint64 connectTimeoutMs = 30000;
        qint64 receiveTimeoutMs = 30000;
    };

    // What one exchange with the server ended in, before the envelope is read.
    struct RawReply
    {
        enum class Kind { Offline, Failure, OtherSuccess, Ok };
        Kind kind = Kind::Failure;
        // HTTP status when one arrived.
        int status = 0;
        // Failure text, or the status text of an unexpected success status.
        QString text;
        QByteArray body;
    };
    // One request as the client sends it.
    struct Exchange
    {
        enum class Body { Form, Json };
        ApiMethod method = ApiMethod::GET;
        QString path;
        QJsonObject params;
        Body body = Body::Form;
        QJsonObject form;
        QJsonValue json;
        CancelToken cancel;
    };

    // The one instance: the network client unless a test installed another.
    static DioManager &instance();
    // Installs `manager` (not owned); nullptr restores the network client.
    static void setInstance(DioManager *manager);

    explicit DioManager(QObject *parent = nullptr);
    ~DioManager() override;

    void setOptions(Options options) { m_options = std::move(options); }
    const Options &options() const { return m_options; }
    ConnectionPool &pool() { return m_pool; }

    // A form call (multipart body, also for GET; an empty form when there is no data).
    template <typename R> QCoro::Task<BaseEntity<R>> request(ApiMethod method, QString path)
    {
        return request<R>(method, std::move(path), RequestArgs<R> {});
    }
    template <typename R>
    QCoro::Task<BaseEntity<R>> request(ApiMethod method, QString path, RequestArgs<R> args)
    {
        Exchange sent { method, path, args.params, Exchange::Body::Form, args.data, QJsonValue(),
            args.cancel };
        const RawReply raw = co_await exchange(std::move(sent));
        co_return finish<R>(
            raw, path, [&](const Envelope &e) { return decodeSingle<R>(e, args.decoder); }, args.success,
            args.error);
    }
    // A form call whose "data" is a list of records (absent or null: the empty list).
    template <typename R> QCoro::Task<BaseEntity<QList<R>>> requestList(ApiMethod method, QString path)
    {
        return requestList<R>(method, std::move(path), RequestArgs<R, QList<R>> {});
    }
    template <typename R>
    QCoro::Task<BaseEntity<QList<R>>> requestList(
        ApiMethod method, QString path, RequestArgs<R, QList<R>> args)
    {
        Exchange sent { method, path, args.params, Exchange::Body::Form, args.data, QJsonValue(),
            args.cancel };
        const RawReply raw = co_await exchange(std::move(sent));
        co_return finish<QList<R>>(
            raw, path, [&](const Envelope &e) { return decodeList<R>(e, args.decoder); }, args.success,
            args.error);
    }
    // A call with a JSON body ("application/json"); the top-level keys of an object body are
    // signed for POST.
    template <typename R>
    QCoro::Task<BaseEntity<R>> requestJson(ApiMethod method, QString path, QJsonValue body)
    {
        return requestJson<R>(method, std::move(path), std::move(body), JsonArgs<R> {});
    }
    template <typename R>
    QCoro::Task<BaseEntity<R>> requestJson(ApiMethod method, QString path, QJsonValue body, JsonArgs<R> args)
    {
        Exchange sent { method, path, args.params, Exchange::Body::Json, QJsonObject(), body, args.cancel };
        const RawReply raw = co_await exchange(std::move(sent));
        co_return finish<R>(
            raw, path, [&](const Envelope &e) { return decodeSingle<R>(e, args.decoder); }, {}, {},
            MissingRecord::refusal);
    }
    template <typename R>
    QCoro::Task<BaseEntity<QList<R>>> requestJsonList(ApiMethod method, QString path, QJsonValue body)
    {
        return requestJsonList<R>(method, std::move(path), std::move(body), JsonArgs<R> {});
    }
    template <typename R>
    QCoro::Task<BaseEntity<QList<R>>> requestJsonList(
        ApiMethod method, QString path, QJsonValue body, JsonArgs<R> args)
    {
        Exchange sent { method, path, args.params, Exchange::Body::Json, QJsonObject(), body, args.cancel };
        const RawReply raw = co_await exchange(std::move(sent));
        co_return finish<QList<R>>(
            raw, path, [&](const Envelope &e) { return decodeList<R>(e, args.decoder); });
    }

    // Whether the server answers, as requests find it: no network, a transport failure, a
    // time-out or a 5xx status marks it unreachable; the next reply it sends (any status but
    // 5xx) marks it reached again and then runs `handler` once, queued on the event loop, so that
    // what waited for the server goes without waiting for another edit. The sync scheduler
    // installs the handler. Process-wide, whichever client is installed.
    static void setServerRegainedHandler(std::function<void()> handler);
    // What another channel to the same server (the live connection) found.
    static void noteServerAnswered();
    static void noteServerUnreachable();
    static bool isServerUnreachable();

    // Whether the device has a network connection (an unknown answer counts as yes).
    QCoro::Task<bool> isConnectedNetwork();
    // The signed header fields of a request now: user, token and device from the settings.
    RequestSigner::Headers getHeader(
        ApiMethod method, const QJsonObject &params, const QJsonObject &data) const;

    static ErrorEntity createErrorEntity(const QString &failureText) { return { -1, failureText }; }
    // What the user is told of a reply that cannot be read; the log names the fault itself.
    static QString unreadableReplyText() { return QStringLiteral("服务器返回的数据无法读取"); }
    static ErrorEntity buildNetworkUnavailableEntity() { return ErrorEntity::networkUnavailable(); }

    // A log text cut to 2000 characters followed by "...<truncated>".
    static QString truncateForLog(const QString &text);

Q_SIGNALS:
    // An attempt of a request to `path` is out: its connect time-out ends and its receive
    // time-out runs from now.
    void requestSent(const QString &path);
    // A failed attempt of a request to `path` will be sent again after `waitMs` (retry 1 to 3).
    void retryScheduled(const QString &path, int retry, qint64 waitMs);

protected:
    // Sends one request (network check, signing, retries, pool) and reports what came back. The
    // seam for fakes: a subclass answers without a network.
    virtual QCoro::Task<RawReply> exchange(Exchange exchange);

private:
    struct Attempt;
    struct Prepared;

    // What a success code without the record a call expects is.
    enum class MissingRecord {
        // A reply that cannot be read: logged, shown as an error toast, code -1.
        unreadable,
        // The server's answer of no record: code -1 with the server's "msg", nothing shown.
        refusal,
    };

    template <typename T, typename DecodeFn>
    BaseEntity<T> finish(const RawReply &raw, const QString &path, DecodeFn &&decode,
        const std::function<void(const T &)> &success = {},
        const std::function<void(const ErrorEntity &)> &error = {},
        MissingRecord missing = MissingRecord::unreadable)
    {
        noteReachability(raw);
        switch (raw.kind) {
        case RawReply::Kind::Offline:
            return BaseEntity<T>::fromError(buildNetworkUnavailableEntity());
        case RawReply::Kind::Failure:
        case RawReply::Kind::OtherSuccess: {
            const ErrorEntity failure = raw.kind == RawReply::Kind::Failure
                ? createErrorEntity(raw.text)
                : ErrorEntity { raw.status, raw.text.isEmpty() ? QStringLiteral("error") : raw.text };
            if (error)
                error(failure);
            return BaseEntity<T>::fromError(failure);
        }
        case RawReply::Kind::Ok:
            break;
        }
        BaseEntity<T> entity;
        QString problem;
        bool recordMissing = false;
        try {
            entity = decode(Envelope::parse(raw.body));
            // A record that is not there cannot be handed over; a plain JSON object (whose
            // caller reads the keys it wants) may be absent.
            recordMissing = entity.code == 200 && !entity.data
                && !std::same_as<T, NoData> && !std::same_as<T, QJsonObject>;
            if (recordMissing && missing == MissingRecord::unreadable)
                problem = QStringLiteral("reply has no data");
        } catch (const std::exception &e) {
            problem = QString::fromUtf8(e.what());
        }
        if (problem.isEmpty() && recordMissing) {
            logEnvelope(path, entity.code, entity.message);
            const ErrorEntity refused { -1, entity.message };
            if (error)
                error(refused);
            BaseEntity<T> failed = BaseEntity<T>::fromError(refused);
            failed.isClientError = false;
            return failed;
        }
        if (!problem.isEmpty()) {
            const ErrorEntity failure = decodeFailure(path, problem);
            if (error)
                error(failure);
            BaseEntity<T> shown = BaseEntity<T>::fromError(failure);
            shown.shownToUser = true;
            return shown;
        }
        logEnvelope(path, entity.code, entity.message);
        if (entity.code == 200) {
            if (success)
                success(entity.data ? *entity.data : T {});
        } else if (error) {
            error(entity.toError());
        }
        return entity;
    }

    // Logs what made a reply unreadable, shows the error toast of an unreadable reply and makes
    // its failure, both with the user's text (unreadableReplyText).
    static ErrorEntity decodeFailure(const QString &path, const QString &problem);
    static void noteReachability(const RawReply &raw);
    static void logEnvelope(const QString &path, int code, const QString &message);

    QCoro::Task<RawReply> send(Prepared prepared);
    // `prepared` belongs to the awaiting send(), which outlives this call.
    QCoro::Task<Attempt> sendOnce(const Prepared *prepared);
    bool shouldRetry(const Attempt &attempt, const Prepared &prepared) const;

    Options m_options;
    ConnectionPool m_pool;
    QNetworkAccessManager *m_network = nullptr;
};

} // namespace tarnwick
