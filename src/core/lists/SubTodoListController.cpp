/*
 * Keeps a live query of the direct sub-tasks of a parent and shares it among its holders. When the
 * user or the settings report a change, a controller compares the query it would need now with the
 * one it runs and subscribes anew only if they differ. Rows and errors go into the inherited
 * stream state. The registry holds weak handles only, so its callers decide how long a controller
 * lives.
 */
#include "core/lists/SubTodoListController.h"

#include "core/account/UserInfo.h"
#include "core/base/LogUtil.h"
#include "core/lists/TodoListSortMode.h"
#include "core/lists/TodoSettingNotifier.h"

namespace tarnwick {

SubTodoListController::SubTodoListController(
    CoreDataQueryService &service, UserInfoNotifier &user, TodoSettingNotifier &setting, QString parentIndexId)
    : m_service(service)
    , m_user(user)
    , m_setting(setting)
    , m_parentIndexId(std::move(parentIndexId))
{
    // The settings notifier also reports changes that do not matter here, such as the note order;
    // the query text then stays the same and the subscription goes on.
    const auto follow = [this] {
        if (keyNow() != m_key) {
            restart();
        }
    };
    connect(&user, &NotifierBase::changed, this, follow);
    connect(&setting, &NotifierBase::changed, this, follow);
    restart();
}

SubTodoListController::~SubTodoListController() = default;

CoreDataQueryDTO SubTodoListController::query(qint64 userId, const TodoSetting &setting, const QString &parentIndexId)
{
    const TodoListSortMode mode = todoListSortModeFromValue(setting.orderType);
    QList<CoreDataOrderType> order { mode == TodoListSortMode::time ? CoreDataOrderType::time : CoreDataOrderType::input };
    // Manual order is `input` followed by `sortAsc`, so the list carries two entries; the other
    // modes carry one.
    if (mode == TodoListSortMode::manual) {
        order.append(CoreDataOrderType::sortAsc);
    }
    CoreDataQueryDTO q { .userId = userId,
        .parentIndexIdList = { parentIndexId },
        .typeList = { 1 },
        .archiveStateList = { 0 },
        .syncStateList = { 0, 1, 100 },
        .orderTypeList = order };
    // A state filter is set only to hide rows; without it both states are returned.
    if (!setting.showDeprecated) {
        q.deprecatedStateList = { 0 };
    }
    if (!setting.showComplete) {
        q.completeStateList = { 0 };
    }
    return q;
}

// The key is the text of the whole query, so a condition added to `query` becomes part of the
// comparison by itself.
QString SubTodoListController::keyNow() const
{
    return query(m_user.value().userId, m_setting.value(), m_parentIndexId).toString();
}

void SubTodoListController::restart()
{
    m_key = keyNow();
    // Ends the old subscription before the new one is made, so no late delivery of the old query
    // can overwrite the new rows.
    m_query.reset();
    m_query = m_service.watchTodoWithCategoryList(query(m_user.value().userId, m_setting.value(), m_parentIndexId));
    m_query->listen(
        this, [this](const QList<TodoWithCategory> &rows) { setValue(rows); },
        [this](const QString &error) {
            LogUtil::e(QStringLiteral("sub-task list of %1: %2").arg(m_parentIndexId, error));
            setError(error);
        });
}

SubTodoListControllers::SubTodoListControllers(ProviderContainer &c)
    : m_service(c.read(coreDataQueryServiceProvider))
    , m_user(c.read(userInfoProvider))
    , m_setting(c.read(todoSettingProvider))
{
}

std::shared_ptr<SubTodoListController> SubTodoListControllers::acquire(const QString &parentIndexId)
{
    prune();
    if (auto it = m_controllers.find(parentIndexId); it != m_controllers.end()) {
        if (std::shared_ptr<SubTodoListController> held = it->second.lock()) {
            return held;
        }
    }
    // The subscription ends at once; the object itself later, since the last handle may be
    // dropped from inside one of its own signals.
    std::shared_ptr<SubTodoListController> made(
        new SubTodoListController(m_service, m_user, m_setting, parentIndexId), [](SubTodoListController *c) {
            c->dispose();
            c->deleteLater();
        });
    // Stored as a weak handle; a strong one would keep the controller and its query alive after
    // the last holder left.
    m_controllers[parentIndexId] = made;
    return made;
}

int SubTodoListControllers::liveCount()
{
    prune();
    return int(m_controllers.size());
}

// Removes entries whose controller is gone, so the map does not grow with each parent ever shown.
void SubTodoListControllers::prune()
{
    std::erase_if(m_controllers, [](const auto &entry) { return entry.second.expired(); });
}

} // namespace tarnwick
