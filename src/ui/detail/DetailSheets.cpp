/*
 * Builds the "more" sheets of the detail pages and runs what their rows and buttons start. A
 * choice often leads through a dialog to one of the small await helpers, which run a service call,
 * log a failure and show the outcome as a toast. Archive, abandon and parent changes go through
 * DetailFieldSaver to work on the stored row, while delete, convert, copy and template use the
 * item captured when the sheet opened. Handlers run after the call that made them has returned, so
 * they hold copies of the item and, where they need the page, a guarded pointer to it.
 */
#include "ui/detail/DetailSheets.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/categories/CoreDataTemplateService.h"
#include "core/categories/TodoTagOperations.h"
#include "core/detail/DetailFieldSaver.h"
#include "core/focus/CurrentFocusTodoNotifier.h"
#include "core/focus/TomatoController.h"
#include "core/me/GlobalSetting.h"
#include "core/model/CoreDataType.h"
#include "core/shell/PageIndex.h"
#include "core/tasks/CoreDataService.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/detail/ComplexButtonWidget.h"
#include "ui/detail/DetailNavigation.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QHBoxLayout>
#include <QPointer>

#include <exception>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// Runs `then` with the result of `task` (only while `guard` lives); a failure is logged and
// told as an error.
QCoro::Task<void> awaitThen(QPointer<QWidget> guard, QCoro::Task<int> task, std::function<void(int)> then)
{
    int result = 0;
    try {
        result = co_await std::move(task);
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("detail action failed: ") + QString::fromUtf8(e.what()));
        ToastUtil::showError(QStringLiteral("操作失败，请重试"));
        co_return;
    }
    // Outside the try, so an exception thrown by `then` is not reported as a failed action.
    if (then) {
        then(result);
    }
    Q_UNUSED(guard);
}

// Runs an operation whose row count cannot tell a refusal (its writes are batched) and calls
// `then` only when the write check let it through; a refusal has been told by the service.
QCoro::Task<void> gatedThen(Todo todo, std::function<QCoro::Task<int>()> run, std::function<void()> then)
{
    try {
        CoreDataService &service = CoreDataService::instance();
        // Sample items pass without asking the service. The answer is taken before `run`, whose
        // writes may change or remove the row it is about.
        const bool allowed = todo.isSample == 1 || co_await service.canCurrentUserWriteTodo(todo);
        co_await run();
        if (allowed && then) {
            then();
        }
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("detail action failed: ") + QString::fromUtf8(e.what()));
        ToastUtil::showError(QStringLiteral("操作失败，请重试"));
    }
}

// `run` on the row as stored when it is written; 1 when the write check let it through.
QCoro::Task<int> gatedStoredRun(Todo stored, std::function<QCoro::Task<int>(Todo)> run)
{
    CoreDataService &service = CoreDataService::instance();
    const bool allowed = stored.isSample == 1 || co_await service.canCurrentUserWriteTodo(stored);
    QCoro::Task<int> running = run(stored);
    co_await running;
    co_return allowed ? 1 : 0;
}

// Abandons or takes back the item's task as stored; its category and tags as shown go to the
// next occurrence a detached abandon creates.
QCoro::Task<int> deprecateStored(TodoWithCategory item, Todo stored, bool abandon, bool detach)
{
    item.todo = std::move(stored);
    QCoro::Task<int> writing = CoreDataService::instance().deprecate(std::move(item), abandon, detach);
    co_return co_await writing;
}

// As gatedThen, on the item as stored when the write happens: the dialog that asked may have
// stayed open while the item changed (a title saved, a change from sync), and a copy taken
// when it opened would write that change back out.
void gatedStoredThen(
    const QString &todoIndexId, std::function<QCoro::Task<int>(Todo)> run, std::function<void()> then)
{
    // No field is edited, hence the empty second argument; the last callback does the write by
    // running `run` on the stored row it receives. The 1 or 0 from gatedStoredRun comes back as
    // `allowed` in place of a row count, so a refusal skips `then`.
    DetailFieldSaver::instance().save(
        todoIndexId, {},
        [then](int allowed) {
            if (allowed > 0 && then) {
                then();
            }
        },
        [run](Todo stored, Todo) { return gatedStoredRun(std::move(stored), run); });
}

// `failure` starts the log line of a failure, `failureToast` is what the user is told.
QCoro::Task<void> awaitText(QCoro::Task<QString> task, std::function<void(QString)> then, QString failure,
    QString failureToast = QStringLiteral("操作失败，请重试"))
{
    // `then` runs inside the try, so an exception from it ends in the same log line and toast as a
    // failed task. It is called untested and must not be empty.
    try {
        const QString result = co_await std::move(task);
        then(result);
    } catch (const std::exception &e) {
        LogUtil::e(failure + QString::fromUtf8(e.what()));
        ToastUtil::showError(failureToast);
    }
}

// Callers drop the returned task, which goes on running by itself; the parameters are taken by
// value so that they live in the coroutine until it ends.
QCoro::Task<void> awaitVoid(QCoro::Task<void> task, std::function<void()> then)
{
    try {
        co_await std::move(task);
        then();
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("detail action failed: ") + QString::fromUtf8(e.what()));
        ToastUtil::showError(QStringLiteral("操作失败，请重试"));
    }
}

QString kindWord(qint64 type)
{
    return type == 2 ? QStringLiteral("小记") : type == 3 ? QStringLiteral("笔记") : QStringLiteral("待办");
}

std::function<QColor()> extra(Argb ExtraColors::*member)
{
    return [member] { return TT::color(TT::data().extraColors.*member); };
}

QWidget *headerRow(const QList<ComplexButtonWidget *> &buttons)
{
    auto *header = new QWidget;
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(16, 0, 16, 16);
    // One stretch before the first button and one after each spread them evenly: four buttons sit
    // between five stretches.
    line->addStretch(1);
    for (ComplexButtonWidget *b : buttons) {
        line->addWidget(b);
        line->addStretch(1);
    }
    return header;
}

void closeLayer(QPointer<ModalLayer> layer)
{
    if (layer) {
        layer->dismiss();
    }
}

// Restores an archived item at once, without asking; an active one is archived only after a
// dialog, whose form depends on the type. `taskWording` is true from the task sheet and false from
// the sheet of notes and memos.
void archiveOrRestore(QWidget *page, const TodoWithCategory &item, bool taskWording)
{
    const Todo todo = item.todo;
    if (todo.archived != 0) {
        gatedStoredThen(
            todo.todoIndexId,
            [](Todo stored) {
                return CoreDataService::instance().archive(std::move(stored), false, false, true, true);
            },
            [] { ToastUtil::showSuccess(QStringLiteral("已还原")); });
        return;
    }
    auto archiveWith = [todo](bool wholeSeries) {
        gatedStoredThen(
            todo.todoIndexId,
            [wholeSeries](Todo stored) {
                return CoreDataService::instance().archive(std::move(stored), wholeSeries, true, true, true);
            },
            [] { ToastUtil::showSuccess(QStringLiteral("已归档")); });
    };
    const QString note = taskWording ? QStringLiteral("归档后，任务将不再显示在列表中，您可在列表页左侧抽屉中查看。")
                                     : QStringLiteral("归档后，笔记将不再显示在列表中，您可在列表页左侧抽屉中查看。");
    // A task that belongs to a group can be archived in two ways: row 0 archives from now on, row
    // 1 the whole series with the finished past ones, hence index == 1.
    if (taskWording && todo.type == 1 && !todo.groupIndexId.isEmpty()) {
        auto *explanation = TT::label(note, &ThemeData::bodyMedium, [] { return TT::color(TT::scheme().onSurface, 0.5); });
        explanation->setContentsMargins(16, 0, 16, 0);
        ListDialogOptions options;
        options.content = explanation;
        DialogUtil::showListDialog(
            page, { QStringLiteral("归档从此刻开始的此任务"), QStringLiteral("全部归档（包括过去已完成）") },
            [archiveWith](int index) { archiveWith(index == 1); }, QStringLiteral("归档待办"), options);
        return;
    }
    SimpleDialogOptions options;
    options.okText = QStringLiteral("归档");
    options.cancelText = QStringLiteral("取消");
    options.onOk = [archiveWith] { archiveWith(false); };
    // Memos get the short question, neither marked dangerous nor naming the title; both are set up
    // only after this branch.
    if (todo.type == 2) {
        DialogUtil::showSimpleDialog(page, QStringLiteral("归档后，任务将不再显示在列表中，您可在列表页左侧抽屉中查看。"),
            QStringLiteral("归档"), options);
        return;
    }
    options.isDangerous = true;
    options.subContent = note;
    const QString what = todo.type == 3 ? QStringLiteral("归档笔记") : QStringLiteral("归档待办");
    DialogUtil::showSimpleDialog(page, QStringLiteral("确定要归档『") + todo.title + QStringLiteral("』吗？"), what, options);
}

// Takes an abandoned task back at once, without asking. Otherwise a repeating task offers one
// occurrence or all later ones, and a single task gets a plain confirmation.
void abandonOrKeep(QWidget *page, const TodoWithCategory &item)
{
    if (item.todo.deprecated == 1) {
        gatedStoredThen(
            item.todo.todoIndexId,
            [item](Todo stored) { return deprecateStored(item, std::move(stored), false, true); },
            [] { ToastUtil::showSuccess(QStringLiteral("已恢复")); });
        return;
    }
    // `detach` true abandons just this occurrence, false all that follow; row 0 of the list below
    // therefore passes true, and so does the plain dialog for a task that does not repeat.
    auto abandon = [item](bool detach) {
        gatedStoredThen(
            item.todo.todoIndexId,
            [item, detach](Todo stored) { return deprecateStored(item, std::move(stored), true, detach); },
            [] { ToastUtil::showSuccess(QStringLiteral("已放弃")); });
    };
    if (item.todo.repeatMode != 0) {
        // Builds the date in the first row: 5 March of this year reads "3月5日", any other year is
        // put in front, and today adds "（今天）". Parts that form no valid date, such as all zeros,
        // leave it empty, and the row still reads well as "仅放弃一次".
        const QDate date(static_cast<int>(item.todo.dateYear), static_cast<int>(item.todo.dateMonth),
            static_cast<int>(item.todo.dateDay));
        const QDate today = Clock::instance().today();
        QString dateText = date.isValid()
            ? (date.year() != today.year() ? date.toString(QStringLiteral("yyyy年")) : QString())
                + date.toString(QStringLiteral("M月d日")) + (date == today ? QStringLiteral("（今天）") : QString())
            : QString();
        DialogUtil::showListDialog(
            page, { QStringLiteral("仅放弃") + dateText + QStringLiteral("一次"), QStringLiteral("后续全部放弃") },
            [abandon](int index) { abandon(index == 0); }, QStringLiteral("放弃待办"));
        return;
    }
    SimpleDialogOptions options;
    options.okText = QStringLiteral("放弃");
    options.cancelText = QStringLiteral("取消");
    options.isDangerous = true;
    options.subContent = QStringLiteral("放弃后，此任务将不再出现在列表中，但仍可在左侧抽屉中查看。");
    options.onOk = [abandon] { abandon(true); };
    DialogUtil::showSimpleDialog(
        page, QStringLiteral("确定要放弃『") + item.todo.title + QStringLiteral("』吗？"), QStringLiteral("放弃待办"), options);
}

QCoro::Task<void> startFocus(QPointer<QWidget> page, TodoWithCategory item)
{
    auto &c = globalProviderContainer();
    // With the focus page switched off there is nowhere to go, so nothing is closed or started and
    // the dialog offers the settings page.
    if (!c.read(globalSettingProvider).value().openTomato) {
        SimpleDialogOptions options;
        options.okText = QStringLiteral("去开启");
        options.onOk = [page] {
            if (page) {
                PageUtil::openPage(page, QStringLiteral("globalsettingpage"));
            }
        };
        DialogUtil::showSimpleDialog(page, QStringLiteral("您设置了不显示“专注”页面，请先到全局设置中开启显示。"),
            QStringLiteral("无法跳转专注页面"), options);
        co_return;
    }
    // Making the controller brings back a period saved by an earlier run at once, so a period that
    // is running or paused (also one from before a restart) is never replaced by a new one.
    TomatoController &timer = c.read(tomatoTimerControllerProvider);
    if (!timer.value().isStopped()) {
        ToastUtil::showError(QStringLiteral("已有专注任务正在计时"));
        co_return;
    }
    // Closing waits until both checks have passed, so a refusal leaves the page as it is. A page
    // destroyed meanwhile arrives as null, which only empties the stack.
    DetailNavigation::close(page);
    c.read(pageIndexProvider).savePageIndex(static_cast<int>(PageIndex::focus));
    // Awaited before the timer starts, so the period begins with this item already stored as the
    // one in focus.
    QCoro::Task<void> binding = c.read(currentFocusTodoIndexIdProvider).setTodoIndexId(item.todo.todoIndexId);
    co_await binding;
    // Another start may have come in while the binding was stored.
    if (!timer.value().isStopped()) {
        co_return;
    }
    timer.start();
    ToastUtil::showSuccess(QStringLiteral("已开始专注"));
}
} // namespace

// Gives other classes the gated run used here. It does not wait for the operation; the coroutine
// keeps its own copies of the task and both functions until it ends.
void DetailSheets::runGated(
    const Todo &todo, std::function<QCoro::Task<int>()> run, std::function<void()> onAllowed)
{
    gatedThen(todo, std::move(run), std::move(onAllowed));
}

// Both sync states count as the trash. For tasks and memos the answer decides in confirmDelete
// between moving to the trash and deleting for good.
bool DetailSheets::isInTrash(const Todo &todo)
{
    return todo.syncState == -1 || todo.syncState == -2;
}

void DetailSheets::showTagSheet(QWidget *context, const TodoWithCategory &item)
{
    // A missing tag list counts as an empty one. The list serves twice: as the selection handed to
    // the sheet, and as the old state given to changeTags beside the new choice.
    const QList<Tag> before = item.tagList.value_or(QList<Tag>());
    BottomSheetUtil::showSelectTaskTags(
        context, {},
        [item, before](const QList<Tag> &chosen) {
            // The empty function is needed: awaitVoid calls `then` untested, and a null one would
            // throw and be reported as a failure.
            awaitVoid(globalProviderContainer().read(todoTagOperationsProvider).changeTags(item, before, chosen), [] {});
        },
        before);
}

void DetailSheets::confirmDelete(QWidget *page, const TodoWithCategory &item, std::function<void()> beforeDelete)
{
    const Todo todo = item.todo;
    // A note is always moved to the trash, also from the trash itself: only the trash's own
    // "delete for good" removes a note.
    const bool forGood = todo.type != 3 && isInTrash(todo);
    // Goes into the question, title, button and toast: a trashed task gives the title "永久删除待办",
    // the button "永久删除" and the toast "已永久删除"; otherwise the word drops out.
    const QString p = forGood ? QStringLiteral("永久") : QString();
    SimpleDialogOptions options;
    options.okText = p + QStringLiteral("删除");
    options.cancelText = QStringLiteral("取消");
    options.isDangerous = true;
    if (todo.type == 1) {
        options.subContent = QStringLiteral("此操作会") + p + QStringLiteral("删除该待办下的所有子项和关联的Trob。");
    }
    QPointer<QWidget> guard(page);
    // The view is tidied up first and the delete is started last. It works on a copy of the task,
    // so it does not need the page, which may be gone by then.
    options.onOk = [guard, todo, forGood, p, beforeDelete] {
        if (beforeDelete) {
            beforeDelete();
        }
        if (guard && !Responsive::isLarge(guard)) {
            DetailNavigation::closeRoute(guard);
        }
        if (todo.type == 1) {
            // Given no page, this only empties the open-item stack; the route was dealt with just
            // above.
            DetailNavigation::close(nullptr);
        }
        gatedThen(
            todo,
            [todo, forGood] {
                CoreDataService &service = CoreDataService::instance();
                return forGood ? service.forceDelete(todo, true, true) : service.deleteTodo(todo, true, true, true);
            },
            [p] { ToastUtil::showSuccess(QStringLiteral("已") + p + QStringLiteral("删除")); });
    };
    DialogUtil::showSimpleDialog(page,
        QStringLiteral("确定要") + p + QStringLiteral("删除『") + todo.title + QStringLiteral("』吗？"),
        p + QStringLiteral("删除") + kindWord(todo.type), options);
}

// Asks for a category, changes the type and then opens the same id in the page of the new kind.
// The toast knows two results, so `type` has to be 1 or 3.
void DetailSheets::convert(QWidget *page, const TodoWithCategory &item, qint64 type)
{
    QPointer<QWidget> guard(page);
    DialogUtil::showCategorySelectDialog(page, item.category, [guard, item, type](std::optional<CategoryEntity> category) {
        awaitThen(guard, CoreDataService::instance().changeType(item.todo, category, static_cast<CoreDataType>(type)),
            [guard, item, type](int written) {
                // When nothing was written, or the page is gone meanwhile, there is no jump to
                // another page and no success message.
                if (written <= 0 || !guard) {
                    return;
                }
                DetailNavigation::open(item.todo.todoIndexId, type);
                ToastUtil::showSuccess(type == 1 ? QStringLiteral("已转为待办") : QStringLiteral("已转为笔记"));
            });
    });
}

void DetailSheets::saveAsTemplate(QWidget *page, const TodoWithCategory &item)
{
    TextFieldDialogOptions options;
    options.hint = QStringLiteral("请输入模板标题");
    options.limit = 250;
    // A title of blanks only falls back to the placeholder, so the field does not start empty.
    const QString trimmed = item.todo.title.trimmed();
    options.initText = trimmed.isEmpty() ? QStringLiteral("未命名模板") : trimmed;
    DialogUtil::showTextFieldDialog(
        page,
        [item](const QString &title) {
            awaitText(CoreDataTemplateService::instance().saveFromTodoWithCategory(item, title),
                [](const QString &) { ToastUtil::showSuccess(QStringLiteral("已保存为模板")); },
                QStringLiteral("保存模板失败: "));
        },
        QStringLiteral("保存为模板"), options);
}

// An empty result means the choice is allowed. The task itself is tested first because
// chosenIsBelow also answers true for it, and the user would otherwise be told about a descendant.
QString DetailSheets::parentRefusal(const QString &taskId, const QString &chosenId, bool chosenIsDescendant)
{
    if (!chosenId.isEmpty() && chosenId == taskId) {
        return QStringLiteral("不能将自身设置为父任务");
    }
    if (chosenIsDescendant) {
        return QStringLiteral("不能将子任务或后代任务设置为父任务");
    }
    return QString();
}

namespace {
// Whether `chosenId` lies below `taskId`. Walks up from the chosen task; a parent chain that
// already loops (synced data) counts as below, so no choice can join or lengthen a loop.
QCoro::Task<bool> chosenIsBelow(QString taskId, QString chosenId)
{
    if (chosenId.isEmpty()) {
        co_return false;
    }
    // Example: B is under A and C under B. Choosing C as the parent of A walks C, B, A and yields
    // true; choosing A as the parent of C looks at A alone, whose parent is empty, and yields
    // false. Where X and Y are each other's parents, the second visit to X ends the walk.
    QSet<QString> seen;
    QString at = chosenId;
    while (!at.isEmpty()) {
        if (at == taskId) {
            co_return true;
        }
        if (seen.contains(at)) {
            LogUtil::w(QStringLiteral("检测到待办层级循环: ") + QStringList(seen.values()).join(QStringLiteral(" -> ")));
            co_return true;
        }
        seen.insert(at);
        const std::optional<Todo> row = co_await CoreDataService::instance().queryCoreDataWithIndexId(at);
        // A parent id without a stored row ends the chain, as nothing above it can be followed.
        if (!row) {
            co_return false;
        }
        at = row->parentIndexId;
    }
    co_return false;
}

QCoro::Task<void> applyParent(TodoWithCategory item, std::optional<Todo> chosen)
{
    // No choice becomes an empty id, which passes both checks and is stored as the parent, so the
    // task has none; the toast then names "空".
    const QString chosenId = chosen ? chosen->todoIndexId : QString();
    const bool below = co_await chosenIsBelow(item.todo.todoIndexId, chosenId);
    const QString refusal = DetailSheets::parentRefusal(item.todo.todoIndexId, chosenId, below);
    if (!refusal.isEmpty()) {
        ToastUtil::showError(refusal);
        co_return;
    }
    const QString title = chosen ? chosen->title : QStringLiteral("空");
    // Edits just the parent on the stored row, so other fields changed while the picker was open
    // are kept. A write count of 0 shows no success toast.
    DetailFieldSaver::instance().save(
        item.todo.todoIndexId, [chosenId](Todo &row) { row.parentIndexId = chosenId; },
        [title](int written) {
            if (written > 0) {
                ToastUtil::showSuccess(QStringLiteral("已将主任务设置为『") + title + QStringLiteral("』"));
            }
        });
}

} // namespace

void DetailSheets::setParent(const TodoWithCategory &item, const std::optional<Todo> &chosen)
{
    applyParent(item, chosen);
}

void DetailSheets::chooseParent(QWidget *page, const TodoWithCategory &item)
{
    // The toolkit's task picker: the task list as the list page shows it, each row with its
    // category and date, so tasks of one title can be told apart, and a long list costs only
    // the rows on screen.
    BottomSheetUtil::showTodoSelectDialog(
        page, [item](std::optional<Todo> chosen) { applyParent(item, chosen); });
}

void DetailSheets::showTaskMoreSheet(QWidget *page, const TodoWithCategory &item, PageActions actions)
{
    QPointer<QWidget> guard(page);
    // The buttons are built before the sheet exists, so they share a holder that is filled when
    // the sheet is shown. Capturing the pointer itself by value would leave them with null.
    auto layer = std::make_shared<QPointer<ModalLayer>>();
    // Only for building the sheet: the handlers run later and capture `item` by value, as this
    // reference may not outlast the call.
    const Todo &todo = item.todo;
    // The sheet stays open while the confirmation is asked and closes only once the user agrees.
    // Abandon and archive close it first, before their own dialogs.
    auto *del = new ComplexButtonWidget(QStringLiteral("删除"), QStringLiteral("✕"), [guard, item, layer] {
        if (guard) {
            DetailSheets::confirmDelete(guard, item, [layer] { closeLayer(*layer); });
        }
    }, [] { return TT::color(TT::scheme().error); });
    auto *abandon = new ComplexButtonWidget(todo.deprecated == 1 ? QStringLiteral("坚持") : QStringLiteral("放弃"),
        todo.deprecated == 1 ? QStringLiteral("↺") : QStringLiteral("⊘"), [guard, item, layer] {
            closeLayer(*layer);
            if (guard) {
                abandonOrKeep(guard, item);
            }
        }, extra(&ExtraColors::abandon));
    auto *archive = new ComplexButtonWidget(todo.archived == 1 ? QStringLiteral("还原") : QStringLiteral("归档"),
        todo.archived == 1 ? QStringLiteral("↺") : QStringLiteral("▣"), [guard, item, layer] {
            closeLayer(*layer);
            if (guard) {
                archiveOrRestore(guard, item, true);
            }
        }, extra(&ExtraColors::archiveAction));
    auto *share = new ComplexButtonWidget(QStringLiteral("分享"), QStringLiteral("⇪"),
        [] { ToastUtil::showInfo(QStringLiteral("敬请期待")); }, [] { return QColor(0x4C, 0xAF, 0x50); });
    TextListSheetOptions options;
    options.title = QStringLiteral("更多设置");
    options.header = headerRow({ del, abandon, archive, share });
    // The switch below goes by position: 0 is the first row, 7 the last. Adding or moving a row
    // means renumbering the cases.
    const QStringList rows { QStringLiteral("添加子任务"), QStringLiteral("关联主任务"), QStringLiteral("复制任务"),
        QStringLiteral("添加图片"), QStringLiteral("标签"), QStringLiteral("开始专注"), QStringLiteral("转为笔记"),
        QStringLiteral("保存为模板") };
    *layer = BottomSheetUtil::showTextListBottomSheet(
        page, rows,
        [guard, item, actions](int index) {
            if (!guard) {
                return;
            }
            switch (index) {
            case 0:
                if (actions.addSubTask) actions.addSubTask();
                break;
            case 1:
                if (actions.addMainTask) actions.addMainTask();
                break;
            case 2:
                awaitText(CoreDataService::instance().duplicateTodo(item),
                    [](const QString &id) {
                        if (!id.isEmpty()) {
                            ToastUtil::showSuccess(QStringLiteral("已复制任务"));
                        }
                    },
                    QStringLiteral("复制任务失败: "), QStringLiteral("复制失败，请重试"));
                break;
            case 3:
                if (actions.addImages) actions.addImages();
                break;
            case 4:
                if (actions.tags) actions.tags();
                break;
            case 5:
                startFocus(guard, item);
                break;
            case 6:
                DetailSheets::convert(guard, item, 3);
                break;
            case 7:
                DetailSheets::saveAsTemplate(guard, item);
                break;
            default:
                ToastUtil::showError(QStringLiteral("未定义"));
            }
        },
        options);
}

// One sheet for notes and memos, told apart by the item's type; the abandon button and the focus
// and subtask rows of the task sheet are left out here.
void DetailSheets::showNoteMoreSheet(QWidget *page, const TodoWithCategory &item, PageActions actions)
{
    QPointer<QWidget> guard(page);
    auto layer = std::make_shared<QPointer<ModalLayer>>();
    auto *del = new ComplexButtonWidget(QStringLiteral("删除"), QStringLiteral("✕"), [guard, item, layer] {
        if (guard) {
            DetailSheets::confirmDelete(guard, item, [layer] { closeLayer(*layer); });
        }
    }, [] { return TT::color(TT::scheme().error); });
    auto *archive = new ComplexButtonWidget(item.todo.archived == 1 ? QStringLiteral("还原") : QStringLiteral("归档"),
        item.todo.archived == 1 ? QStringLiteral("↺") : QStringLiteral("▣"), [guard, item, layer] {
            closeLayer(*layer);
            if (guard) {
                archiveOrRestore(guard, item, false);
            }
        }, extra(&ExtraColors::archiveAction));
    auto *share = new ComplexButtonWidget(QStringLiteral("分享"), QStringLiteral("⇪"),
        [] { ToastUtil::showInfo(QStringLiteral("敬请期待")); }, [] { return QColor(0x4C, 0xAF, 0x50); });
    TextListSheetOptions options;
    options.title = QStringLiteral("更多设置");
    options.header = headerRow({ del, archive, share });
    const bool memo = item.todo.type == 2;
    // The lists differ in order as well as content: "转为待办" is row 1 for a memo and row 2 for a
    // note. The handler therefore matches the text of the row, and a changed label must be changed
    // in both places.
    const QStringList rows = memo
        ? QStringList { QStringLiteral("添加图片"), QStringLiteral("转为待办"), QStringLiteral("转为笔记"), QStringLiteral("保存为模板") }
        : QStringList { QStringLiteral("添加图片"), QStringLiteral("标签"), QStringLiteral("转为待办"), QStringLiteral("保存为模板") };
    *layer = BottomSheetUtil::showTextListBottomSheet(
        page, rows,
        [guard, item, actions, rows](int index) {
            // Tested before rows.at(), which must not get an index outside the list.
            if (!guard || index < 0 || index >= rows.size()) {
                ToastUtil::showError(QStringLiteral("未定义"));
                return;
            }
            const QString row = rows.at(index);
            if (row == QStringLiteral("添加图片")) {
                if (actions.addImages) actions.addImages();
            } else if (row == QStringLiteral("标签")) {
                if (actions.tags) actions.tags();
            } else if (row == QStringLiteral("转为待办")) {
                DetailSheets::convert(guard, item, 1);
            } else if (row == QStringLiteral("转为笔记")) {
                DetailSheets::convert(guard, item, 3);
            } else if (row == QStringLiteral("保存为模板")) {
                DetailSheets::saveAsTemplate(guard, item);
            }
        },
        options);
}

void DetailSheets::showMemoMoreSheet(QWidget *page, const TodoWithCategory &item, PageActions actions)
{
    showNoteMoreSheet(page, item, std::move(actions));
}

} // namespace tarnwick
