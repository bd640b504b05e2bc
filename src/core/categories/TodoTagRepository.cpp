#include "core/categories/TodoTagRepository.h"

#include "core/base/Clock.h"
#include "core/base/SpUtil.h"
#include "core/db/TodoTagDao.h"
#include "core/tasks/TrendMath.h"
#include "core/toolkit/GenerateUtil.h"

namespace tarnwick {

TodoTagRepository &TodoTagRepository::instance()
{
    static TodoTagRepository repository;
    return repository;
}

QCoro::Task<qint64> TodoTagRepository::insert(TodoTag link, std::optional<Batch> batch)
{
    const TodoTag stamped = link.copyWith({ .todoTagIndexId = GenerateUtil::generateIndexId(),
        .syncTime = Clock::instance().nowMs(),
        .userId = SpUtil::getInt(QStringLiteral("userId"), -1) });
    co_return co_await TodoTagDao::instance().insert(stamped, batch);
}

QCoro::Task<int> TodoTagRepository::remove(TodoTag link)
{
    if (link.syncState == 0) {
        co_return co_await TodoTagDao::instance().remove(link, true);
    }
    const TodoTag marked = link.copyWith({ .syncState = -1,
        .syncTime = Clock::instance().nowMs(),
        .version = TrendMath::add(link.version, 1) });
    co_return co_await TodoTagDao::instance().update(marked);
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
