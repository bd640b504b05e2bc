/*
 * Writes task–tag links on behalf of the link service. A new link gets its id, time and user here
 * before the DAO stores it, while a removal is decided by the stored row through SyncLocalRemoval.
 * Reads and refreshes go straight to the DAO.
 */
#include "core/categories/TodoTagRepository.h"

#include "core/base/Clock.h"
#include "core/base/SpUtil.h"
#include "core/db/TodoTagDao.h"
#include "core/sync/EditStamp.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncLocalRemoval.h"
#include "core/toolkit/GenerateUtil.h"

namespace tarnwick {

TodoTagRepository &TodoTagRepository::instance()
{
    static TodoTagRepository repository;
    return repository;
}

QCoro::Task<qint64> TodoTagRepository::insert(TodoTag link, std::optional<Batch> batch)
{
    // The task and tag ids pass through as the caller set them; the user id is -1 when no `userId`
    // setting is stored.
    const TodoTag stamped = link.copyWith({ .todoTagIndexId = GenerateUtil::generateIndexId(),
        .syncTime = Clock::instance().nowMs(),
        .userId = SpUtil::getInt(QStringLiteral("userId"), -1) });
    co_return co_await TodoTagDao::instance().insert(stamped, batch);
}

QCoro::Task<int> TodoTagRepository::remove(TodoTag link)
{
    // The stored row is the base of the tombstone: the caller's copy may predate the answer to
    // its upload.
    static const SyncEntityDesc &links = *SyncEntityDesc::byType(QStringLiteral("todo_tag"));
    QCoro::Task<SyncLocalRemoval::Removal> removing = SyncLocalRemoval::remove<TodoTag>(links, link.todoTagIndexId);
    const SyncLocalRemoval::Removal removal = co_await removing;
    if (removal == SyncLocalRemoval::Removal::Dropped) {
        TodoTagDao::instance().refreshStream();
    }
    co_return removal == SyncLocalRemoval::Removal::Absent ? 0 : 1;
}

QCoro::Task<QList<TodoTag>> TodoTagRepository::queryTodoTagList(TodoTagQueryDTO query)
{
    co_return co_await TodoTagDao::instance().getTodoTagList(query);
}

void TodoTagRepository::refreshStream()
{
    TodoTagDao::instance().refreshStream();
}

} // namespace tarnwick
