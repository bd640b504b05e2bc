#pragma once

#include "core/conflicts/TodoHistoryListResponse.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tarnwick {

// What one fetch of a history yields: the versions, or the text of its error.
struct TodoHistoryFetchResult
{
    std::optional<TodoHistoryListResponse> data;
    QString errorText; // "Exception: " and the server's or the client's message
};

// Asks the server for the saved versions of one task, memo or note (the 50 newest).
class TodoHistoryRemoteService
{
public:
    static constexpr int kLimit = 50;

    static TodoHistoryRemoteService &instance();

    QCoro::Task<TodoHistoryFetchResult> fetchTodoHistory(QString todoIndexId);
};

} // namespace tarnwick
