/*
 * Carries out what a task row offers: completion, the context menu and the edits behind its
 * entries. A path first settles whether the action is allowed or confirmed, then hands over to the
 * row access, the stored item edits or the services. The coroutine operations go through start()
 * and finish(), which log a failure and then report the end, so the user interface does not wait.
 * Dialog callbacks may run long after the method that opened the dialog, so they hold copies of
 * the item or its id. A deletion can be given back to the caller as a function, to run when it is
 * ready.
 */
#include "ui/lists/TaskRowActions.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/detail/StoredItemEdits.h"
#include "core/lists/TaskRowAccess.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/toolkit/MediaUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "core/trob/TrobBoard.h"
#include "core/trob/TrobOperations.h"
#include "ui/lists/MemoNoteItemActions.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

namespace tarnwick {

namespace {

// Runs an operation to its end; a failure is logged (the services show refusals). `ended`
// runs after the end either way.
QCoro::Task<void> finish(QCoro::Task<void> task, QString what, std::function<void()> ended)
{
    // The parameters are taken by value so that they live in the coroutine frame; the caller's own
    // objects may be gone when the awaited task resumes here.
    try {
        co_await task;
    } catch (const std::exception &e) {
        LogUtil::e(what + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
    }
    // Reached after success and after a logged failure alike, so a caller waiting to finish its
    // motion is not left hanging. An empty function is allowed.
    if (ended) {
        ended();
    }
}

// Starts an operation without waiting.
void start(QCoro::Task<void> task, const char *what, std::function<void()> ended = {})
{
    // A QCoro task begins running when it is created and goes on after its handle is dropped, so
    // the returned task can be ignored.
    finish(std::move(task), QString::fromLatin1(what), std::move(ended));
}

// The delete confirmation of `item`; confirmed, `del` runs, or goes to `answered` to run.
void confirmDelete(QWidget *context, const TodoWithCategory &item, TaskRowActions::Deletion del,
    TaskRowActions::Answer answered)
{
    DialogUtil::showDeleteConfirmDialog(
        context, item, [del = std::move(del), answered = std::move(answered)](bool confirmed) {
            // With `answered` the caller hears both outcomes: a yes hands over the deletion
            // unstarted, a no hands over an empty function that must not be called.
            if (answered) {
                answered(confirmed ? del : TaskRowActions::Deletion {});
            } else if (confirmed) {
                del({});
            }
        });
}

QIcon icon(const QString &name, Argb color)
{
    // fromRgba keeps the alpha of the colour, which the QColor constructor taking a QRgb would
    // drop.
    return IconUtil::icon(name, QColor::fromRgba(color), 20);
}

} // namespace

QString TaskRowActions::dayTitle(QDate date)
{
    // Read once, so both tests below use the same day even if midnight passes between them. The
    // year and the today mark never occur together, as today is in the current year.
    const QDate today = Clock::instance().now().date();
    QString text = QStringLiteral("%1月%2日").arg(date.month()).arg(date.day());
    if (date.year() != today.year()) {
        text = QStringLiteral("%1年").arg(date.year()) + text;
    }
    if (date == today) {
        text += QStringLiteral("（今天）");
    }
    return text;
}

bool TaskRowActions::mayComplete(const TodoWithCategory &item, const TaskItemOptions &options)
{
    // These refusals are silent and come before the repeat test, so an archived later occurrence
    // shows no warning.
    const Todo &t = item.todo;
    if (t.deprecated == 1 || t.archived == 1 || options.showTomatoIcon) {
        return false;
    }
    // Asking has a visible effect here: a second call for the same tap would show the warning
    // again.
    if (options.isLaterRepeat) {
        ToastUtil::showWarning(QStringLiteral("重复任务需要按时间顺序完成"));
        return false;
    }
    return true;
}

void TaskRowActions::completeFromBox(
    QWidget *, TaskRowAccess &access, const TodoWithCategory &item, const TaskItemOptions &options)
{
    // The trash test comes first, so a later occurrence in the trash is refused without the
    // warning from mayComplete.
    if (options.inDeletedPage || !mayComplete(item, options)) {
        return;
    }
    // Played once the rules have passed but without waiting for the write. A setting never stored
    // counts as on.
    if (SpUtil::getBool(QStringLiteral("setting_global_complete_sound"), true)) {
        MediaUtil::playThingsFinishAudio();
    }
    start(access.toggleComplete(item.todo.todoIndexId), "completeTask");
}

bool TaskRowActions::mayCompleteFromSwipe(const TodoWithCategory &item, const TaskItemOptions &options)
{
    return !options.inDeletedPage && mayComplete(item, options);
}

void TaskRowActions::completeWithoutList(const TodoWithCategory &item)
{
    // The wanted state comes from the passed item, as there is no row access to ask: complete 0
    // asks for completion, another value for reopening. The row's rules are not tested here, so
    // the caller must have done that.
    start(coreDataOperations().completeTask(item, item.todo.complete == 0), "completeTask");
}

bool TaskRowActions::completeFromSwipe(
    TaskRowAccess &access, const TodoWithCategory &item, const TaskItemOptions &options, std::function<void()> ended)
{
    // On a refusal `ended` is not called, so the caller has to end its motion on false. Otherwise
    // it may run even before this method returns, if the operation finishes without suspending.
    if (!mayCompleteFromSwipe(item, options)) {
        return false;
    }
    start(access.toggleComplete(item.todo.todoIndexId), "completeTask", std::move(ended));
    return true;
}

QStringList TaskRowActions::menuTexts(const TodoWithCategory &item)
{
    const Todo &t = item.todo;
    // The positions are shared with showContextMenu, whose icons and switch cases go by the same
    // numbers 0 to 6. An entry moved or added here has to be moved or added there too.
    return { t.top == 1 ? QStringLiteral("取消置顶") : QStringLiteral("置顶"),
        item.trob ? QStringLiteral("取消Trob") : QStringLiteral("设为Trob"),
        t.deprecated == 1 ? QStringLiteral("坚持") : QStringLiteral("放弃"), QStringLiteral("移动分类"),
        QStringLiteral("重要等级"), QStringLiteral("日期"), QStringLiteral("删除") };
}

void TaskRowActions::showContextMenu(
    QWidget *context, const QPoint &globalPos, const TodoWithCategory &item, const TaskItemOptions &options)
{
    if (options.inDeletedPage) {
        return;
    }
    const ExtraColors &c = ToolkitTheme::extra();
    const QStringList texts = menuTexts(item);
    const QList<SecondaryTapDialogItem> items {
        { icon(QStringLiteral("trob_on"), c.pin), texts.at(0) },
        { icon(QStringLiteral("trob_off"), ToolkitTheme::data().paint.accentIcon), texts.at(1) },
        { icon(QStringLiteral("remove_circle"), c.abandon), texts.at(2) },
        { icon(QStringLiteral("category"), c.moveCategory), texts.at(3) },
        { icon(QStringLiteral("warning"), c.importance), texts.at(4) },
        { icon(QStringLiteral("calendar_on"), c.date), texts.at(5) },
        { icon(QStringLiteral("close"), c.deleteColor), texts.at(6) },
    };
    // The menu answers later, when the row's widget may be deleted. The guard is then null and the
    // choice is dropped, even for pin, which needs no widget.
    QPointer<QWidget> guard(context);
    DialogUtil::showSecondaryTapDialog(context, globalPos, items, [guard, item](int index) {
        if (!guard) {
            return;
        }
        switch (index) {
        case 0:
            pin(item);
            break;
        case 1:
            trob(guard, item);
            break;
        case 2:
            giveUp(guard, item);
            break;
        case 3:
            moveCategory(guard, item);
            break;
        case 4:
            importance(guard, item, QStringLiteral("重要等级"));
            break;
        case 5:
            date(guard, item);
            break;
        case 6:
            remove(guard, item);
            break;
        default:
            break;
        }
    });
}

void TaskRowActions::pin(const TodoWithCategory &item, std::function<void()> ended)
{
    // The direction follows the item as shown: top 0 asks for pinning. The result number is
    // ignored, so `ended` tells that the write is over, not that it succeeded.
    StoredItemEdits::pinToTop(item.todo.todoIndexId, item.todo.top == 0, [ended = std::move(ended)](int) {
        if (ended) {
            ended();
        }
    });
}

void TaskRowActions::trob(QWidget *context, const TodoWithCategory &item)
{
    TrobOperations &trobs = globalProviderContainer().read(trobOperationProvider);
    if (item.trob) {
        SimpleDialogOptions o;
        o.okText = QStringLiteral("移除Trob");
        o.cancelText = QStringLiteral("取消");
        o.isDangerous = true;
        // Copied because `item` is the caller's and the OK button comes later. The service is held
        // by reference, as it comes from the global provider container.
        const Trob mark = *item.trob;
        o.onOk = [&trobs, mark] { start(trobs.remove(mark), "trob remove"); };
        DialogUtil::showSimpleDialog(context,
            QStringLiteral("确定要把『") + item.todo.title + QStringLiteral("』从此Trob列表中移除吗？"),
            QStringLiteral("移除Trob"), o);
        return;
    }
    const QStringList periods { QStringLiteral("今日"), QStringLiteral("本周"), QStringLiteral("本月"),
        QStringLiteral("季度"), QStringLiteral("今年"), QStringLiteral("此生") };
    const Todo task = item.todo;
    // The list index starts at 0 and the types at 1: 今日 at index 0 becomes type 1, 此生 at index 5
    // becomes type 6. Reordering the periods would change the stored types.
    DialogUtil::showListDialog(
        context, periods, [task](int index) { addTrob(task, index + 1); }, QStringLiteral("设为Trob"));
}

bool TaskRowActions::addTrob(const Todo &task, qint64 trobType)
{
    // Tested here and not in the menu, so direct callers are covered too. A true result means the
    // operation was started, not that the mark is stored.
    if (task.isSample == 1) {
        ToastUtil::showWarning(QStringLiteral("此为示例数据，无法设为Trob"));
        return false;
    }
    TrobOperations &trobs = globalProviderContainer().read(trobOperationProvider);
    start(trobs.add(TrobBoard::newMark(task.todoIndexId, trobType)), "trob add");
    return true;
}

void TaskRowActions::giveUp(QWidget *context, const TodoWithCategory &item)
{
    const Todo &t = item.todo;
    // Comes before the repeat test, so a given-up task is taken up again without a question,
    // repeating or not.
    if (t.deprecated != 0) {
        StoredItemEdits::deprecate(item, false, true);
        return;
    }
    if (t.repeatMode != 0) {
        // Stays empty unless year, month and day are all set. For 7 March of this year, if that is
        // not today, the entry reads 仅放弃3月7日一次; without a date it reads 仅放弃一次.
        QString day;
        if (t.dateYear > 0 && t.dateMonth > 0 && t.dateDay > 0) {
            day = dayTitle(QDate(static_cast<int>(t.dateYear), static_cast<int>(t.dateMonth), static_cast<int>(t.dateDay)));
        }
        // The last argument of deprecate limits it to one occurrence: index 0 passes true, index 1
        // passes false and gives up the later ones as well.
        DialogUtil::showListDialog(
            context,
            { QStringLiteral("仅放弃") + day + QStringLiteral("一次"), QStringLiteral("后续全部放弃") },
            [item](int index) { StoredItemEdits::deprecate(item, true, index == 0); },
            QStringLiteral("放弃待办"));
        return;
    }
    SimpleDialogOptions o;
    o.subContent = QStringLiteral("放弃后，此任务将不再出现在列表中，但仍可在左侧抽屉中查看。");
    o.okText = QStringLiteral("放弃");
    o.cancelText = QStringLiteral("取消");
    o.isDangerous = true;
    o.onOk = [item] { StoredItemEdits::deprecate(item, true, true); };
    DialogUtil::showSimpleDialog(
        context, QStringLiteral("确定要放弃『") + t.title + QStringLiteral("』吗？"), QStringLiteral("放弃待办"), o);
}

void TaskRowActions::moveCategory(QWidget *context, const TodoWithCategory &item)
{
    const QString id = item.todo.todoIndexId;
    // An empty optional is written as an empty category id.
    DialogUtil::showCategorySelectDialog(context, item.category, [id](std::optional<CategoryEntity> chosen) {
        StoredItemEdits::changeCategory(id, chosen ? chosen->categoryIndexId : QString());
    });
}

void TaskRowActions::importance(QWidget *context, const TodoWithCategory &item, const QString &title)
{
    const ExtraColors &c = ToolkitTheme::extra();
    ListDialogOptions o;
    o.reverse = true;
    o.leftIcons = { icon(QStringLiteral("warning"), c.priorityLow), icon(QStringLiteral("warning"), c.priorityMedium),
        icon(QStringLiteral("warning"), c.priorityHigh) };
    const QString id = item.todo.todoIndexId;
    // The callback's number is stored as the level unchanged, so texts and icons must both run
    // from the lowest to the highest: 0 is 不重要, 2 is 非常重要.
    DialogUtil::showListDialog(
        context, { QStringLiteral("不重要"), QStringLiteral("重要"), QStringLiteral("非常重要") },
        [id](int level) { StoredItemEdits::changeImportantLevel(id, level); }, title, o);
}

void TaskRowActions::date(QWidget *context, const TodoWithCategory &item)
{
    // The sheet starts from the item as shown; nothing is written until it calls back with the
    // edited copy.
    BottomSheetUtil::showSelectTaskDateTime(
        context, [](const Todo &edited) { StoredItemEdits::changeDateTime(edited); }, item.todo);
}

void TaskRowActions::remove(QWidget *context, const TodoWithCategory &item, Answer answered)
{
    const Todo task = item.todo;
    confirmDelete(
        context, item,
        [task](std::function<void()> ended) {
            // A task at -1 skips the trash and is deleted for good. This is judged on the copy
            // taken when the dialog opened, not on the state when the deletion runs.
            if (task.syncState == -1) {
                start(coreDataOperations().forceDelete(task), "forceDelete", std::move(ended));
            } else {
                start(coreDataOperations().deleteTodo(task), "delete", std::move(ended));
            }
        },
        std::move(answered));
}

void TaskRowActions::restore(const TodoWithCategory &item)
{
    MemoNoteItemActions::restore(item);
}

void TaskRowActions::forceDelete(QWidget *context, const TodoWithCategory &item, Answer answered)
{
    // Copied because the deletion may run well after the row is gone. Unlike remove(), there is no
    // test of syncState: a confirmed yes deletes for good in each state.
    const Todo task = item.todo;
    confirmDelete(
        context, item,
        [task](std::function<void()> ended) {
            start(coreDataOperations().forceDelete(task), "forceDelete", std::move(ended));
        },
        std::move(answered));
}

} // namespace tarnwick
