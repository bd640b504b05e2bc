#pragma once

#include "core/db/Batch.h"
#include "core/model/TodoTag.h"
#include "core/model/TodoTagQueryDTO.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tarnwick {

// Stamps and writes task–tag links through TodoTagDao.
class TodoTagRepository
{
public:
    static TodoTagRepository &instance();

    // Stores a new link with a new id (a given one is replaced), the signed-in user and
    // `syncTime` now, the rest as given; into `batch` when one is given. Never notifies. The
    // new row id, 0 when batched or ignored.
    QCoro::Task<qint64> insert(TodoTag link, std::optional<Batch> batch = std::nullopt);
    // The stored row decides: a link the server cannot have (see SyncLocalRemoval) is removed
    // with its queued mutation and the link stream notified; any other is marked deleted (-1, `syncTime` now,
    // `version` + 1) without notification. The rows changed.
    QCoro::Task<int> remove(TodoTag link);
    // The filter's links, in table order.
    QCoro::Task<QList<TodoTag>> queryTodoTagList(TodoTagQueryDTO query);
    void refreshStream();

private:
    TodoTagRepository() = default;
};

} // namespace tarnwick
