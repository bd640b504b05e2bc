#pragma once

#include "core/model/TodoWithCategory.h"
#include "ui/lists/TaskItemOptions.h"

#include <QPoint>

class QWidget;

namespace tarnwick {

class TaskRowAccess;

// The actions of a task row: completion from the box, the context menu and what its entries
// do. Each calls one operation of the task or key-task services, which check the write right
// and report refusals themselves.
class TaskRowActions
{
public:
    // Completion from the box: the rules of the row (given up, archived, focus picker, later
    // occurrence), the finish sound, then the model's completion, shown at once.
    static void completeFromBox(
        QWidget *context, TaskRowAccess &access, const TodoWithCategory &item, const TaskItemOptions &options);

    // The right-click menu at `globalPos` (nothing in trash mode).
    static void showContextMenu(
        QWidget *context, const QPoint &globalPos, const TodoWithCategory &item, const TaskItemOptions &options);

    static void pin(const TodoWithCategory &item);
    static void trob(QWidget *context, const TodoWithCategory &item);
    static void giveUp(QWidget *context, const TodoWithCategory &item);
    static void moveCategory(QWidget *context, const TodoWithCategory &item);
    static void importance(QWidget *context, const TodoWithCategory &item, const QString &title);
    static void date(QWidget *context, const TodoWithCategory &item);
    static void remove(QWidget *context, const TodoWithCategory &item);

    // The menu's entry texts in order, for the item's state.
    static QStringList menuTexts(const TodoWithCategory &item);
    // The day wording of a date: "3月7日", "2024年3月7日" outside the current year, with
    // "（今天）" after today.
    static QString dayTitle(QDate date);
};

} // namespace tarnwick
