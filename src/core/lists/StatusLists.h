#pragma once

#include "core/base/ProviderContainer.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/lists/ListQueryStream.h"
#include "core/lists/NoteListSortMode.h"
#include "core/lists/TodoListGroup.h"

namespace tarnwick {

// The memo list, the note list and the completed, abandoned, archived and trash pages: each is
// one task query of the signed-in user watched live and shaped on every delivery. The query's
// order decides the day-grouped lists (pinned first, then the list's own time, newest first);
// only the note list is sorted here.
class StatusLists
{
public:
    // The record type the archive and trash pages show for a list tab: 0 tasks, 1 memos, else notes.
    static qint64 typeOfTab(qint64 tab) { return tab == 0 ? 1 : tab == 1 ? 2 : 3; }

    static CoreDataQueryDTO memoQuery(qint64 userId);
    static CoreDataQueryDTO noteQuery(
        qint64 userId, TaskPageShowWhat showWhat, const QString &categoryIndexId, const QString &tagIndexId);
    static CoreDataQueryDTO completedQuery(qint64 userId);
    static CoreDataQueryDTO deprecatedQuery(qint64 userId);
    static CoreDataQueryDTO archivedQuery(qint64 userId, qint64 tab);
    // What was deleted on the last 30 calendar days and today (counted from `today`).
    static CoreDataQueryDTO deletedQuery(qint64 userId, qint64 tab, QDate today);

    // The note list as shown: pinned first, then the mode's order, then larger id first.
    static QList<TodoWithCategory> sortNotes(QList<TodoWithCategory> rows, NoteListSortMode mode);
};

using DayGroupedListStream = ListQueryStream<DayGroupedList>;
using NoteListStream = ListQueryStream<QList<TodoWithCategory>>;

std::unique_ptr<DayGroupedListStream> makeMemoListStream(ProviderContainer &c);
std::unique_ptr<NoteListStream> makeNoteListStream(ProviderContainer &c);
std::unique_ptr<DayGroupedListStream> makeCompletedListStream(ProviderContainer &c);
std::unique_ptr<DayGroupedListStream> makeDeprecatedListStream(ProviderContainer &c);
std::unique_ptr<DayGroupedListStream> makeArchivedListStream(ProviderContainer &c);
std::unique_ptr<DayGroupedListStream> makeDeletedListStream(ProviderContainer &c);

// Rebuilt when the user id changes.
inline const Provider<DayGroupedListStream> memoListStreamProvider { [](ProviderContainer &c) {
    return makeMemoListStream(c);
} };
// Rebuilt when the user id, the selected category, view kind or tag, or the note order changes.
inline const Provider<NoteListStream> noteListStreamProvider { [](ProviderContainer &c) {
    return makeNoteListStream(c);
} };
// Rebuilt when the user id changes.
inline const Provider<DayGroupedListStream> completedListStreamProvider { [](ProviderContainer &c) {
    return makeCompletedListStream(c);
} };
inline const Provider<DayGroupedListStream> deprecatedListStreamProvider { [](ProviderContainer &c) {
    return makeDeprecatedListStream(c);
} };
// Rebuilt when the user id or the list tab changes; the trash's cut-off is fixed at each build.
inline const Provider<DayGroupedListStream> archivedListStreamProvider { [](ProviderContainer &c) {
    return makeArchivedListStream(c);
} };
inline const Provider<DayGroupedListStream> deletedListStreamProvider { [](ProviderContainer &c) {
    return makeDeletedListStream(c);
} };

} // namespace tarnwick
