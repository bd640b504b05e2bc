/*
 * Carries out the actions on a memo or note row. The menu, the dialogs and the operations form a
 * chain of callbacks: showMenu maps the chosen index to an action, the action asks for what it
 * still needs, and the last callback starts a CoreDataOperations task. Those tasks go to
 * runDetached, which reports failures because no caller waits for them; restore has its own
 * coroutine, since it also reports success. The callbacks hold copies of the item, so they act on
 * its state at the time the menu or dialog was opened.
 */
#include "ui/lists/MemoNoteItemActions.h"

#include "core/base/LogUtil.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/lists/OpenDetailPageWrapper.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QPointer>

namespace tarnwick {

namespace {

// Takes the item by value: the coroutine can outlive the caller's reference. Exceptions are
// handled inside because restore drops the returned task, so nobody else would see them.
QCoro::Task<void> restoreThenSay(Todo todo)
{
    try {
        // A refusal has said why already; success is told only for a restore that happened.
        QCoro::Task<int> restoring = coreDataOperations().restore(std::move(todo));
        const int restored = co_await restoring;
        if (restored > 0) {
            ToastUtil::showSuccess(QStringLiteral("已恢复"));
        }
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("恢复失败: ") + QString::fromUtf8(e.what()));
        ToastUtil::showError(QStringLiteral("恢复失败"));
    }
}

bool isNote(const TodoWithCategory &item) { return item.todo.type == qint64(CoreDataType::note); }

QIcon actionIcon(const char *name, Argb color) { return IconUtil::icon(QString::fromLatin1(name), ToolkitTheme::color(color), 20); }

} // namespace

void MemoNoteItemActions::open(QWidget *context, const TodoWithCategory &item, const QRect &origin)
{
    OpenDetailPageWrapper::openItem(context, item, static_cast<CoreDataType>(item.todo.type), origin);
}

// The positions matter: showMenu pairs these labels with icons and acts on the chosen index.
// Whatever is not a note gets the memo labels.
QStringList MemoNoteItemActions::menuLabels(const TodoWithCategory &item)
{
    if (isNote(item)) {
        return { item.todo.top == 1 ? QStringLiteral("取消置顶") : QStringLiteral("置顶"), QStringLiteral("移动分类"),
            QStringLiteral("删除") };
    }
    return { QStringLiteral("变更类型"), QStringLiteral("删除") };
}

void MemoNoteItemActions::showMenu(
    QWidget *context, const QPoint &globalPos, const TodoWithCategory &item, bool inDeletedPage)
{
    if (inDeletedPage) {
        return;
    }
    const ExtraColors &extra = ToolkitTheme::data().extraColors;
    const QStringList labels = menuLabels(item);
    QList<SecondaryTapDialogItem> entries;
    if (isNote(item)) {
        entries = { { actionIcon(item.todo.top == 1 ? "unpin" : "pin", extra.pin), labels[0] },
            { actionIcon("move", extra.moveCategory), labels[1] }, { actionIcon("delete", extra.deleteColor), labels[2] } };
    } else {
        entries = { { actionIcon("change_type", extra.changeType), labels[0] }, { actionIcon("delete", extra.deleteColor), labels[1] } };
    }
    QPointer<QWidget> guard(context);
    // The choice comes back later, when the context widget may be gone; the guard then drops it.
    // Indices follow menuLabels, so for a note 2 means delete, while for a memo 1 does. An index
    // outside the menu does nothing.
    DialogUtil::showSecondaryTapDialog(context, globalPos, entries, [guard, item](int index) {
        if (!guard) {
            return;
        }
        if (isNote(item)) {
            switch (index) {
            case 0:
                togglePin(item);
                break;
            case 1:
                moveNote(guard, item);
                break;
            case 2:
                deleteItem(guard, item);
                break;
            }
        } else if (index == 0) {
            changeMemoType(guard, item);
        } else if (index == 1) {
            deleteItem(guard, item);
        }
    });
}

void MemoNoteItemActions::deleteItem(QWidget *context, const TodoWithCategory &item)
{
    DialogUtil::showDeleteConfirmDialog(context, item, [todo = item.todo](bool confirmed) {
        if (!confirmed) {
            return;
        }
        // A syncState of -1 selects the permanent delete, any other value the ordinary one. Both
        // report a failure under the same name.
        if (todo.syncState == -1) {
            MemoNoteItemActions::runDetached(coreDataOperations().forceDelete(todo), QStringLiteral("删除"));
        } else {
            MemoNoteItemActions::runDetached(coreDataOperations().deleteTodo(todo), QStringLiteral("删除"));
        }
    });
}

// Two dialogs in a row: the guard is checked between them because the second needs a living
// parent. Nothing is changed until the category dialog calls back, so stopping after the first
// choice leaves the memo as it was.
void MemoNoteItemActions::changeMemoType(QWidget *context, const TodoWithCategory &item)
{
    QPointer<QWidget> guard(context);
    DialogUtil::showListDialog(
        context, { QStringLiteral("待办"), QStringLiteral("笔记") },
        [guard, item](int index) {
            if (!guard) {
                return;
            }
            const CoreDataType type = index == 0 ? CoreDataType::todo : CoreDataType::note;
            DialogUtil::showCategorySelectDialog(
                guard, item.category, [todo = item.todo, type](std::optional<CategoryEntity> category) {
                    MemoNoteItemActions::runDetached(coreDataOperations().changeType(todo, std::move(category), type), QStringLiteral("变更类型"));
                });
        },
        QStringLiteral("变更类型为"));
}

void MemoNoteItemActions::moveNote(QWidget *context, const TodoWithCategory &item)
{
    DialogUtil::showCategorySelectDialog(context, item.category, [todo = item.todo](std::optional<CategoryEntity> category) {
        // No category becomes the empty id, whereas changeMemoType passes the optional on as it
        // is.
        MemoNoteItemActions::runDetached(coreDataOperations().changeCategory(todo, category ? category->categoryIndexId : QString()), QStringLiteral("移动分类"));
    });
}

// Direction and failure text both come from the item's own top value: 0 pins and would report
// 置顶失败, 1 unpins and would report 取消置顶失败.
void MemoNoteItemActions::togglePin(const TodoWithCategory &item)
{
    MemoNoteItemActions::runDetached(coreDataOperations().pinToTop(item.todo, item.todo.top == 0), item.todo.top == 0 ? QStringLiteral("置顶") : QStringLiteral("取消置顶"));
}

// Task and name are taken by value so that they live in the coroutine's frame after the calling
// lambda has returned. With 删除 as the name, a thrown std::exception is logged with its text, while
// the toast says just 删除失败.
QCoro::Task<void> MemoNoteItemActions::runDetached(QCoro::Task<void> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        LogUtil::e(what + QStringLiteral("失败: ") + QString::fromUtf8(e.what()));
        ToastUtil::showError(what + QStringLiteral("失败"));
    }
}

void MemoNoteItemActions::restore(const TodoWithCategory &item) { restoreThenSay(item.todo); }

} // namespace tarnwick
