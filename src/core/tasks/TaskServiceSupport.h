#pragma once

// Small pieces shared by CoreDataService and its concern helpers; not for use outside the task
// services.

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/model/Tag.h"
#include "core/model/TodoTag.h"
#include "core/model/TodoWithCategory.h"
#include "core/sync/SyncV2IntentEnqueueService.h"
#include "core/tasks/CoreDataRepository.h"
#include "core/toolkit/LoadingScope.h"
#include "core/toolkit/ToastUtil.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace tarnwick::taskservice {

inline const QString kTodo = QStringLiteral("todo");
inline const QString kTag = QStringLiteral("tag");
inline const QString kTodoTag = QStringLiteral("todo_tag");

// Rows that lists and walks treat as existing: not in the trash, not deleted.
inline const QList<qint64> kLiveStates { 0, 1, 100 };

// The ids a walk over parents or sub-tasks has entered: stored or synced data may hold a loop of
// parent ids, and a walk that meets an id again stops there instead of running forever.
//
// g++ 12 mishandles temporaries with destructors inside a co_await expression (a `copyWith`
// change set, a QString argument): build such values into named variables first.
using Visited = std::shared_ptr<QSet<QString>>;
inline Visited visitedNone()
{
    return std::make_shared<QSet<QString>>();
}
inline Visited visitedFrom(const QString &first)
{
    auto visited = std::make_shared<QSet<QString>>();
    if (!first.isEmpty()) {
        visited->insert(first);
    }
    return visited;
}

// The write refusals of one bulk operation, in the order met. The rows are walked behind the
// loading indicator, so their warnings wait for its end; then each refused row shows its own
// warning, which names why that row was left alone (assigned, or no right to write).
struct RefusalTally
{
    QStringList texts;

    void record(const QString &text) { texts.append(text); }
    int count() const { return int(texts.size()); }
    // One warning per refused row, in the order the rows were met; nothing when none was.
    void showWarnings() const
    {
        for (const QString &text : texts) {
            ToastUtil::showWarning(text);
        }
    }
};
using Tally = std::shared_ptr<RefusalTally>;
inline Tally newTally()
{
    return std::make_shared<RefusalTally>();
}

inline qint64 currentUserId()
{
    return SpUtil::getInt(QStringLiteral("userId"), -1);
}

inline qint64 nowMs()
{
    return Clock::instance().nowMs();
}

inline CoreDataRepository &repository()
{
    return CoreDataRepository::instance();
}

inline SyncV2IntentEnqueueService &intents()
{
    return SyncV2IntentEnqueueService::instance();
}

// The parent a walk up the chain enters next: none at the top, when the parent row is missing,
// or when the walk has been there before (a loop in stored data, logged as a warning).
inline QCoro::Task<std::optional<Todo>> nextParent(Todo row, Visited visited, QString walkName)
{
    if (row.parentIndexId.isEmpty()) {
        co_return std::nullopt;
    }
    if (visited->contains(row.parentIndexId)) {
        LogUtil::w(walkName + QStringLiteral(" 检测到循环引用，停止: ") + row.parentIndexId);
        co_return std::nullopt;
    }
    co_return co_await repository().queryCoreDataWithIndexId(row.parentIndexId);
}

// A new link from task `todoIndexId` to tag `tagIndexId`; the link repository stamps the rest.
inline TodoTag newLink(const QString &todoIndexId, const QString &tagIndexId)
{
    return TodoTag { .todoIndexId = todoIndexId, .tagIndexId = tagIndexId };
}

inline QList<Tag> tagsOf(const TodoWithCategory &row)
{
    return row.tagList.value_or(QList<Tag>());
}

inline QStringList linkIds(const QList<TodoTag> &links)
{
    QStringList ids;
    for (const TodoTag &link : links) {
        ids.append(link.todoTagIndexId);
    }
    return ids;
}

inline QStringList todoIds(const QList<TodoWithCategory> &rows)
{
    QStringList ids;
    for (const TodoWithCategory &row : rows) {
        ids.append(row.todo.todoIndexId);
    }
    return ids;
}

} // namespace tarnwick::taskservice
