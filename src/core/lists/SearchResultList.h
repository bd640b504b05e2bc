#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/lists/ListQueryStream.h"
#include "core/lists/TodoSetting.h"
#include "core/model/CoreDataType.h"

namespace tarnwick {

// The hits of one record type, in the order of the query.
struct SearchResultGroup
{
    CoreDataType type = CoreDataType::todo;
    QList<TodoWithCategory> todos;
};
// Only types with hits, always in the order tasks, memos, notes; empty for no hits.
using SearchResultList = QList<SearchResultGroup>;

// What search asks of the task services and how it shapes the answer.
class SearchResultLists
{
public:
    // Every item of the user whose title or content contains `searchText` as typed (blanks
    // included), in any type, level, category, completion, archive or sample state, except what
    // was deleted here or on the server.
    static CoreDataQueryDTO searchQuery(qint64 userId, const QString &searchText, const TodoSetting &setting);
    // The hits by type; rows of any other type are dropped.
    static SearchResultList _groupTasks(const QList<TodoWithCategory> &rows);
    // "CoreDataType.todo", "CoreDataType.memo", "CoreDataType.note".
    static QString typeName(CoreDataType type);
    // The expanded-flag key of a type's section: "search_" and the type's name.
    static QString groupKey(CoreDataType type) { return QStringLiteral("search_") + typeName(type); }
};

// The typed search text; outlives the search page, which empties it when it is left.
class SearchTextNotifier : public Notifier<QString>
{
public:
    void setText(const QString &text) { set(text); }
};
inline const Provider<SearchTextNotifier> searchTextProvider { [](ProviderContainer &) {
    return std::make_unique<SearchTextNotifier>();
} };

// The live hits of the current text; a new query replaces the old one whenever the text, the
// signed-in user or a list setting that decides the order changes.
using SearchResultListStream = ListQueryStream<SearchResultList>;
std::unique_ptr<SearchResultListStream> makeSearchResultListStream(ProviderContainer &c);
inline const Provider<SearchResultListStream> searchResultListStreamProvider { [](ProviderContainer &c) {
    return makeSearchResultListStream(c);
} };

} // namespace tarnwick
