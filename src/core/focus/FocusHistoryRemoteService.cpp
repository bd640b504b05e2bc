/*
 * Sends the three focus history requests and turns each reply into a plain result, so callers test
 * a value and do not deal with the API client's reply type. A fetch carries the day as a query
 * parameter and decodes the reply through FocusHistoryResponse; creating and deleting post their
 * fields and look only at success. Failures get their text from one helper, which keeps the
 * wording the same.
 */
#include "core/focus/FocusHistoryRemoteService.h"

#include "core/base/LogUtil.h"
#include "core/net/DioManager.h"

namespace tarnwick {

namespace {

// The prefix becomes part of the text that ends up in the history's error message.
QString focusHistoryFailure(const QString &message)
{
    return QStringLiteral("Exception: ") + message;
}

} // namespace

QString FocusHistoryRemoteService::formatDate(QDate date)
{
    // Padded by hand with zeros: 5 March 2024 gives 2024-03-05.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QCoro::Task<FocusHistoryFetchResult> FocusHistoryRemoteService::fetchFocusHistory(QDate date)
{
    // Lives in the coroutine's frame, so it outlasts the wait for the reply.
    DioManager::RequestArgs<FocusHistoryResponse> args;
    args.params = { { QStringLiteral("targetDate"), formatDate(date) } };
    args.decoder = [](const QJsonObject &data) { return FocusHistoryResponse::fromJson(data); };
    const BaseEntity<FocusHistoryResponse> reply = co_await DioManager::instance().request(
        ApiMethod::GET, QStringLiteral("/statistics/getFocusDetails/v1"), args);
    // A successful reply without data counts as a failure; an engaged `data` in the result is thus
    // the sign of success.
    if (reply.isSuccess() && reply.data) {
        co_return FocusHistoryFetchResult { *reply.data, {} };
    }
    co_return FocusHistoryFetchResult { std::nullopt, focusHistoryFailure(reply.message) };
}

QCoro::Task<FocusHistoryCallResult> FocusHistoryRemoteService::createFocusRecord(
    qint64 startMs, qint64 endMs, QString todoIndexId, qint64 tomatoType)
{
    DioManager::RequestArgs<NoData> args;
    // Times go out as epoch milliseconds, as they come in. An empty task id is sent as it is, not
    // left out.
    args.data
        = { { QStringLiteral("todoIndexId"), todoIndexId }, { QStringLiteral("tomatoType"), tomatoType },
              { QStringLiteral("startTime"), startMs }, { QStringLiteral("endTime"), endMs } };
    const BaseEntity<NoData> reply = co_await DioManager::instance().request(
        ApiMethod::POST, QStringLiteral("/statistics/createFocusRecord/v1"), args);
    // There is nothing to decode: the new record's id is not returned, so a caller has to fetch
    // the day again to see it.
    if (reply.isSuccess()) {
        co_return FocusHistoryCallResult { true, {} };
    }
    LogUtil::e(QStringLiteral("createFocusRecord failed: ") + reply.message);
    co_return FocusHistoryCallResult { false, focusHistoryFailure(reply.message) };
}

QCoro::Task<FocusHistoryCallResult> FocusHistoryRemoteService::deleteFocusRecord(QString tomatoIndexId)
{
    DioManager::RequestArgs<NoData> args;
    // The record is named by its own id, not by that of its task.
    args.data = { { QStringLiteral("tomatoIndexId"), tomatoIndexId } };
    const BaseEntity<NoData> reply = co_await DioManager::instance().request(
        ApiMethod::POST, QStringLiteral("/statistics/deleteFocusRecord/v1"), args);
    if (reply.isSuccess()) {
        co_return FocusHistoryCallResult { true, {} };
    }
    co_return FocusHistoryCallResult { false, focusHistoryFailure(reply.message) };
}

} // namespace tarnwick
