/*
 * Builds the search query from user, text and task settings, groups the rows it delivers by record
 * kind, and ties both into a live stream. The stream's key and its query come from the same
 * searchQuery call, so what triggers a rebuild matches what is asked.
 */
#include "core/lists/SearchResultList.h"

#include "core/account/UserInfo.h"
#include "core/lists/TodoListSortMode.h"
#include "core/lists/TodoSettingNotifier.h"

namespace tarnwick {

CoreDataQueryDTO SearchResultLists::searchQuery(qint64 userId, const QString &searchText, const TodoSetting &setting)
{
    QList<CoreDataOrderType> order { todoListSortModeFromValue(setting.orderType) == TodoListSortMode::time
            ? CoreDataOrderType::time
            : CoreDataOrderType::input };
    // The level goes in second place, behind the time or input order. It also enters the stream's
    // key, so switching importantTop runs a new query.
    if (setting.importantTop) {
        order.append(CoreDataOrderType::importantLevel);
    }
    return CoreDataQueryDTO { .userId = userId,
        .syncStateList = { 0, 1, 100 },
        .orderTypeList = order,
        .minDeleteTime = 0,
        .searchText = searchText,
        .isSearch = true,
        .orSubWithDate = false };
}

SearchResultList SearchResultLists::_groupTasks(const QList<TodoWithCategory> &rows)
{
    static const CoreDataType kOrder[] = { CoreDataType::todo, CoreDataType::memo, CoreDataType::note };
    SearchResultList groups;
    // One pass per kind fixes the group order while rows keep their delivered order inside each
    // group. Rows of any other type are dropped.
    for (const CoreDataType type : kOrder) {
        SearchResultGroup group { type, {} };
        for (const TodoWithCategory &row : rows) {
            if (row.todo.type == qint64(type)) {
                group.todos.append(row);
            }
        }
        // A kind without hits gets no group, so no rows at all give an empty list.
        if (!group.todos.isEmpty()) {
            groups.append(std::move(group));
        }
    }
    return groups;
}

QString SearchResultLists::typeName(CoreDataType type)
{
    switch (type) {
    case CoreDataType::todo:
        return QStringLiteral("CoreDataType.todo");
    case CoreDataType::memo:
        return QStringLiteral("CoreDataType.memo");
    case CoreDataType::note:
        return QStringLiteral("CoreDataType.note");
    }
    return QString();
}

std::unique_ptr<SearchResultListStream> makeSearchResultListStream(ProviderContainer &c)
{
    UserInfoNotifier *user = &c.read(userInfoProvider);
    SearchTextNotifier *text = &c.read(searchTextProvider);
    TodoSettingNotifier *setting = &c.read(todoSettingProvider);
    // The stream's constructor calls both lambdas at once, so the notifiers must be read before
    // this. The lambdas keep plain pointers to them, which have to stay valid as long as the
    // stream lives.
    auto stream = std::make_unique<SearchResultListStream>(
        c.read(coreDataQueryServiceProvider),
        [=] {
            const CoreDataQueryDTO q = SearchResultLists::searchQuery(user->value().userId, text->value(), setting->value());
            QStringList order;
            for (const CoreDataOrderType key : q.orderTypeList) {
                order.append(QString::number(qint64(key)));
            }
            // Only the parts of the query that can vary go in, so a settings change that leaves
            // the order alone does not restart the search. The separator stops neighbouring fields
            // from running together.
            return QStringList { QString::number(q.userId), order.join(u','), q.searchText }.join(QChar(0x1f));
        },
        [=] {
            return SearchResultListStream::Build {
                SearchResultLists::searchQuery(user->value().userId, text->value(), setting->value()),
                &SearchResultLists::_groupTasks
            };
        });
    // Each of the three inputs can alter the key; one left out here would not refresh the results
    // when it changes.
    stream->follow(user);
    stream->follow(text);
    stream->follow(setting);
    return stream;
}

} // namespace tarnwick
