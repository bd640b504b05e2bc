/*
 * Carries out a batch action on a list of tasks: delete, archive or postpone. run asks which one,
 * a second dialog asks for confirmation or a date, and only the callback of the last dialog starts
 * the work through startGroupAction. The callbacks run after the functions that made them may have
 * returned, so they hold the task list by value, and those that open a further dialog hold the
 * widget in a QPointer.
 */
#include "ui/lists/TaskGroupActions.h"

#include "core/base/Clock.h"
#include "core/calendar/CalendarCellRule.h"
#include "core/base/LogUtil.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/toolkit/DialogUtil.h"

#include <QPointer>
#include <QWidget>

namespace tarnwick {

namespace {

// Starts the task without waiting for its end. Nobody is left to receive a failure, so a
// std::exception is caught and logged here.
void startGroupAction(QCoro::Task<void> task)
{
    // The task is a parameter and not a capture: the lambda is a temporary that is gone after this
    // statement, while a parameter is moved into the coroutine's frame and lives as long as it
    // does.
    [](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const std::exception &e) {
            LogUtil::e(QStringLiteral("batch action failed: ") + QString::fromUtf8(e.what()));
        }
    }(std::move(task));
}

} // namespace

void TaskGroupActions::run(QWidget *context, TaskGroupDecoration::Batch batch, const QList<TodoWithCategory> &tasks)
{
    if (batch == TaskGroupDecoration::none || tasks.isEmpty()) {
        return;
    }
    QPointer<QWidget> guard(context);
    ListDialogOptions o;
    // Deleting is entry 0 in both menus below, so the one mark fits both; it has to stay first.
    o.dangerousIndexList = { 0 };
    // A group of done tasks is not offered postponing.
    if (batch == TaskGroupDecoration::done) {
        DialogUtil::showListDialog(
            context, { QStringLiteral("删除"), QStringLiteral("归档") },
            [guard, tasks](int index) {
                // The widget may have been destroyed while the dialog was open; then there is
                // nothing to put the next dialog on.
                if (!guard) {
                    return;
                }
                index == 0 ? confirmDelete(guard, tasks) : confirmArchive(guard, tasks);
            },
            QStringLiteral("删除 or 归档"), o);
        return;
    }
    DialogUtil::showListDialog(
        context, { QStringLiteral("删除"), QStringLiteral("归档"), QStringLiteral("顺延") },
        [guard, tasks](int index) {
            if (!guard) {
                return;
            }
            if (index == 0) {
                confirmDelete(guard, tasks);
            } else if (index == 1) {
                confirmArchive(guard, tasks);
            } else {
                postpone(guard, tasks);
            }
        },
        QStringLiteral("删除 or 归档 or 顺延"), o);
}

void TaskGroupActions::confirmDelete(QWidget *context, const QList<TodoWithCategory> &tasks)
{
    SimpleDialogOptions o;
    o.okText = QStringLiteral("全部删除");
    o.isDangerous = true;
    o.onOk = [tasks] { startGroupAction(coreDataOperations().deleteAll(tasks, true)); };
    DialogUtil::showSimpleDialog(
        context, QStringLiteral("删除后，任务将被移动到回收站，并保存一段时间。"), QStringLiteral("全部删除"), o);
}

void TaskGroupActions::confirmArchive(QWidget *context, const QList<TodoWithCategory> &tasks)
{
    SimpleDialogOptions o;
    o.okText = QStringLiteral("全部归档");
    o.onOk = [tasks] { startGroupAction(coreDataOperations().archiveAll(tasks, true, true)); };
    DialogUtil::showSimpleDialog(context,
        QStringLiteral("归档后，任务将不再显示在列表中，您可在左侧抽屉中查看。"), QStringLiteral("全部归档"), o);
}

void TaskGroupActions::postpone(QWidget *context, const QList<TodoWithCategory> &tasks)
{
    QPointer<QWidget> guard(context);
    DialogUtil::showListDialog(
        context, { QStringLiteral("顺延到今天"), QStringLiteral("移到其他日期") },
        [guard, tasks](int index) {
            if (!guard) {
                return;
            }
            if (index == 0) {
                SimpleDialogOptions o;
                o.okText = QStringLiteral("移到今天");
                // Today's date is read when the user confirms, so a dialog left open past midnight
                // moves the tasks to the new day.
                o.onOk = [tasks] { startGroupAction(coreDataOperations().moveListToDate(tasks, Clock::instance().now().date())); };
                DialogUtil::showSimpleDialog(
                    guard, QStringLiteral("确定要把所有的过期待办移到今天吗？"), QStringLiteral("移到今天"), o);
                return;
            }
            // Picking a day starts the move directly, whereas moving to today asks once more.
            DialogUtil::showDateSelectDialog(guard, true, DateRangePickerView::month,
                [tasks](const QDate &day) { startGroupAction(coreDataOperations().moveListToDate(tasks, day)); });
        },
        QStringLiteral("顺延"));
}

} // namespace tarnwick
