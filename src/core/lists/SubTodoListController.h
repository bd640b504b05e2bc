#pragma once

#include "core/base/ProviderContainer.h"
#include "core/categories/StreamState.h"
#include "core/lists/TodoSetting.h"
#include "core/tasks/CoreDataQueryService.h"

#include <map>
#include <memory>

namespace tarnwick {

class UserInfoNotifier;
class TodoSettingNotifier;

// The live list of the direct sub-tasks of one task (of any category, dated or not), for the
// task rows and the task detail page. Loading until the first list arrives. Its query follows
// the signed-in user and the list settings it depends on (order, completed and abandoned
// shown): a change of either makes a new query, so a controller never keeps showing another
// account's rows or an old filter; the list shown stays until the new one arrives. A failed run
// is logged and shows as the error until the next run (on the next change) delivers.
//
// Order (the query's): pinned first; in `time` order by date (undated first) and time of day
// (untimed first); in `manual` order smaller `trend` first, else larger `trend` first; then
// larger id first.
class SubTodoListController : public StreamState<QList<TodoWithCategory>>
{
public:
    SubTodoListController(
        CoreDataQueryService &service, UserInfoNotifier &user, TodoSettingNotifier &setting, QString parentIndexId);
    ~SubTodoListController() override;

    const QString &parentIndexId() const { return m_parentIndexId; }
    // Shows exactly these rows at once (the detail page's optimistic reorder); the next delivery
    // of the query replaces them.
    void setList(QList<TodoWithCategory> rows) { setValue(std::move(rows)); }
    // Ends the query subscription; the list stays as it is. Done when the last handle goes.
    void dispose() { m_query.reset(); }
    // Whether a query subscription is open.
    bool isListening() const { return m_query != nullptr; }

    static CoreDataQueryDTO query(qint64 userId, const TodoSetting &setting, const QString &parentIndexId);

private:
    QString keyNow() const;
    void restart();

    CoreDataQueryService &m_service;
    UserInfoNotifier &m_user;
    TodoSettingNotifier &m_setting;
    QString m_parentIndexId;
    QString m_key;
    std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> m_query;
};

// The sub-task controllers by parent id. A controller is shared by everyone who holds its
// handle (the parent's row, the detail page) and released, with its query subscription, when
// the last handle goes: rows scrolled away do not keep queries running. Asking again for a
// parent that still has a holder gives the same controller, so an optimistic setList reaches
// every view of that parent.
class SubTodoListControllers
{
public:
    explicit SubTodoListControllers(ProviderContainer &c);
    std::shared_ptr<SubTodoListController> acquire(const QString &parentIndexId);
    // Controllers currently held by someone.
    int liveCount();

private:
    void prune();

    CoreDataQueryService &m_service;
    UserInfoNotifier &m_user;
    TodoSettingNotifier &m_setting;
    std::map<QString, std::weak_ptr<SubTodoListController>> m_controllers;
};

inline const Provider<SubTodoListControllers> subTodoListControllerProvider { [](ProviderContainer &c) {
    return std::make_unique<SubTodoListControllers>(c);
} };

} // namespace tarnwick
