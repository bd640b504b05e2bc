/*
 * Fetches an item's saved versions with one GET request and reduces the reply to either a decoded
 * list or an error text, so callers need to test only data.
 */
#include "core/conflicts/TodoHistoryRemoteService.h"

#include "core/net/DioManager.h"

namespace tarnwick {

TodoHistoryRemoteService &TodoHistoryRemoteService::instance()
{
    static TodoHistoryRemoteService service;
    return service;
}

QCoro::Task<TodoHistoryFetchResult> TodoHistoryRemoteService::fetchTodoHistory(QString todoIndexId)
{
    DioManager::JsonArgs<TodoHistoryListResponse> args;
    args.params = { { QStringLiteral("todoIndexId"), todoIndexId }, { QStringLiteral("limit"), kLimit },
        { QStringLiteral("offset"), 0 } };
    args.decoder = [](const QJsonObject &data) { return TodoHistoryListResponse::fromJson(data); };
    const QJsonObject body;
    const BaseEntity<TodoHistoryListResponse> reply = co_await DioManager::instance().requestJson(
        ApiMethod::GET, QStringLiteral("/sync/v2/todo/history/list"), body, args);
    // Both conditions matter: code 200 without data is reported as an error, while a decoded list
    // with no versions counts as success.
    if (reply.code == 200 && reply.data) {
        co_return TodoHistoryFetchResult { *reply.data, {} };
    }
    co_return TodoHistoryFetchResult { std::nullopt, QStringLiteral("Exception: ") + reply.message };
}

} // namespace tarnwick
