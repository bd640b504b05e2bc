#pragma once

#include "core/model/TodoWithCategory.h"
#include "ui/lists/TaskItemOptions.h"

#include <QPoint>

#include <functional>

class QWidget;

namespace tarnwick {

class TaskRowAccess;

// The actions of a task row: completion from the box, the context menu and what its entries
// do. Each calls one operation of the task or key-task services, which check the write right
// and report refusals themselves. The edits made through a dialog or sheet (pin, abandon,
// category, importance, date) go onto the row as stored when they are written, not as the row
// was when the menu opened (StoredItemEdits).
class TaskRowActions
{
public:
    // Completion from the box: the rules of the row (given up, archived, focus picker, later
    // occurrence), the finish sound, then the model's completion, shown at once.
    static void completeFromBox(
        QWidget *context, TaskRowAccess &access, const TodoWithCategory &item, const TaskItemOptions &options);
    // Whether the row may complete or reopen its task: not given up, not archived, not in the
    // focus picker; a later occurrence of a repeating task is refused with its reason shown.
    static bool mayComplete(const TodoWithCategory &item, const TaskItemOptions &options);
    // Completion by a swipe: the same rules without the sound. `ended` runs once the completion
    // has ended, also after a failure. False when refused (nothing started).
    // Whether a swipe may complete or reopen `item` (a refusal is told as the box tells it).
    static bool mayCompleteFromSwipe(const TodoWithCategory &item, const TaskItemOptions &options);
    // Completes or reopens `item` where no list is left to show it (it closed mid-motion).
    static void completeWithoutList(const TodoWithCategory &item);
    static bool completeFromSwipe(TaskRowAccess &access, const TodoWithCategory &item, const TaskItemOptions &options,
        std::function<void()> ended);

    // The right-click menu at `globalPos` (nothing in trash mode).
    static void showContextMenu(
        QWidget *context, const QPoint &globalPos, const TodoWithCategory &item, const TaskItemOptions &options);

    // Pins or unpins the item; `ended` runs once the write has ended, also when it was refused.
    static void pin(const TodoWithCategory &item, std::function<void()> ended = {});
    static void trob(QWidget *context, const TodoWithCategory &item);
    // Marks `task` as a key task of the current period of `trobType` (1..6), without waiting; a
    // sample task is refused with a warning. False when refused.
    static bool addTrob(const Todo &task, qint64 trobType);
    static void giveUp(QWidget *context, const TodoWithCategory &item);
    static void moveCategory(QWidget *context, const TodoWithCategory &item);
    static void importance(QWidget *context, const TodoWithCategory &item, const QString &title);
    static void date(QWidget *context, const TodoWithCategory &item);
    // A confirmed deletion, not yet started: it runs when called and calls `ended` once the
    // write has ended (stored, refused or failed).
    using Deletion = std::function<void(std::function<void()> ended)>;
    // What a caller does with the answer to a delete confirmation: on yes it gets the deletion
    // and must run it (at once or after its own motion); on no an empty deletion.
    using Answer = std::function<void(Deletion deletion)>;

    // The delete confirmation, then the trash (or deletion for good of a task never synced).
    // Without `answered` a confirmed deletion runs at once.
    static void remove(QWidget *context, const TodoWithCategory &item, Answer answered = {});
    // Trash only: back from the trash, then "已恢复".
    static void restore(const TodoWithCategory &item);
    // Trash only: the permanent delete confirmation, then deletion for good.
    static void forceDelete(QWidget *context, const TodoWithCategory &item, Answer answered = {});

    // The menu's entry texts in order, for the item's state.
    static QStringList menuTexts(const TodoWithCategory &item);
    // The day wording of a date: "3月7日", "2024年3月7日" outside the current year, with
    // "（今天）" after today.
    static QString dayTitle(QDate date);
};

} // namespace tarnwick
