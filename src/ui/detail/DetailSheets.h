#pragma once

#include "core/model/TodoWithCategory.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace tarnwick {

// The sheets and dialogs of the detail pages: tags, the "更多设置" sheets of the three pages
// and the actions they start. Every action tells success only when the task services wrote
// something; a refusal has been told by the services themselves.
class DetailSheets
{
public:
    // The actions a page lends its sheet.
    struct PageActions
    {
        std::function<void()> addSubTask;
        std::function<void()> addMainTask;
        std::function<void()> addImages;
        std::function<void()> tags;
    };

    // Runs a task operation and then `onAllowed` when the write check let it through (the
    // services' row counts cannot tell: their writes are batched).
    static void runGated(const Todo &todo, std::function<QCoro::Task<int>()> run, std::function<void()> onAllowed);
    // Whether the item lies in the trash (moved there, or its deletion already confirmed by the
    // server): deleting it then deletes it for good.
    static bool isInTrash(const Todo &todo);

    // "修改标签": the tag picker with the item's tags; OK stores the new selection.
    static void showTagSheet(QWidget *context, const TodoWithCategory &item);
    static void showTaskMoreSheet(QWidget *page, const TodoWithCategory &item, PageActions actions);
    static void showNoteMoreSheet(QWidget *page, const TodoWithCategory &item, PageActions actions);
    static void showMemoMoreSheet(QWidget *page, const TodoWithCategory &item, PageActions actions);

    // Deleting from a page: the confirmation, then the trash or (already in the trash) for good.
    static void confirmDelete(QWidget *page, const TodoWithCategory &item, std::function<void()> beforeDelete);
    // Turns the item into `type` in a chosen category and shows it in that kind's page.
    static void convert(QWidget *page, const TodoWithCategory &item, qint64 type);
    static void saveAsTemplate(QWidget *page, const TodoWithCategory &item);
    // "关联主任务": a task picker; the choice becomes the task's parent unless it would make a loop.
    static void chooseParent(QWidget *page, const TodoWithCategory &item);
    // Makes `chosen` the task's parent (none: top level), after the parent rules.
    static void setParent(const TodoWithCategory &item, const std::optional<Todo> &chosen);
    // The parent rules: the error text for a refused choice, empty when allowed.
    static QString parentRefusal(const QString &taskId, const QString &chosenId, bool chosenIsDescendant);
};

} // namespace tarnwick
