#pragma once

#include "core/model/TodoWithCategory.h"

#include <QCoro/QCoroTask>
#include <QPoint>
#include <QRect>

class QWidget;

namespace tarnwick {

// What a click, a right click or a swipe action on a memo or note row does. Every change goes
// through CoreDataOperations, which checks the write right and shows its own refusal; the lists
// follow through their live queries.
class MemoNoteItemActions
{
public:
    // Opens the item in the detail pane: its kind first, then its id; a medium window slides
    // the detail page in, on a small one the page opens out of the tapped row (`origin`, on the
    // screen) when given.
    static void open(QWidget *context, const TodoWithCategory &item, const QRect &origin = {});

    // The right-click menu of a memo ("变更类型", "删除") or a note ("置顶"/"取消置顶",
    // "移动分类", "删除"). Nothing in the trash variant.
    static void showMenu(QWidget *context, const QPoint &globalPos, const TodoWithCategory &item, bool inDeletedPage);
    // The memo menu's entries and the note menu's, in order (tests).
    static QStringList menuLabels(const TodoWithCategory &item);

    // Asks the delete confirmation; confirmed, deletes for good what is already in the trash
    // and moves anything else there.
    static void deleteItem(QWidget *context, const TodoWithCategory &item);
    // "变更类型为" 待办/笔记, then the category; the memo becomes that kind in that category.
    static void changeMemoType(QWidget *context, const TodoWithCategory &item);
    // The category choice; the note moves there ("" for the inbox).
    static void moveNote(QWidget *context, const TodoWithCategory &item);
    static void togglePin(const TodoWithCategory &item);
    // Back from the trash, then "已恢复".
    static void restore(const TodoWithCategory &item);

    // Runs an operation to its end without the caller waiting; a failure is logged and shown
    // as "<what>失败".
    static QCoro::Task<void> runDetached(QCoro::Task<void> task, QString what);
};

} // namespace tarnwick
