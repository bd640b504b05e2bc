#pragma once

#include "core/detail/DetailFieldSaver.h"
#include "core/model/TodoWithCategory.h"

namespace tarnwick {

// The edits of one item that sheets, dialogs and row actions make outside the editor: the time
// sheet, importance, pin, category, assignee and abandoning. A sheet or dialog may stay open
// while the item changes (the editor saves the title, sync stores a change), so each edit is
// queued on DetailFieldSaver and applied to the row as stored when it is written: only the
// edited fields change, through the task service's operation for them (write check, repeat
// dates, sub-items, upload). Each returns at once; `done` hears the rows written.
class StoredItemEdits
{
public:
    using Done = DetailFieldSaver::Done;

    // The time sheet's answer: `edited` is the row the sheet showed with its new date, time,
    // period, reminder and repeat fields. Those fields go onto the stored row.
    static void changeDateTime(const Todo &edited, Done done = {});
    static void changeImportantLevel(const QString &todoIndexId, qint64 level, Done done = {});
    static void pinToTop(const QString &todoIndexId, bool pinned, Done done = {});
    // Moves the item with what is filed below it ("" = the inbox).
    static void changeCategory(const QString &todoIndexId, const QString &categoryIndexId, Done done = {});
    static void assign(const QString &todoIndexId, qint64 assigneeUserId);
    // Abandons (true) or takes back the item's task as stored; its category and tags as shown
    // go to the next occurrence a detached abandon creates.
    static void deprecate(const TodoWithCategory &item, bool abandon, bool detach, Done done = {});
};

} // namespace tarnwick
