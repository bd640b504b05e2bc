/*
 * Shows the direct sub-tasks of one task under a title row with a fold button and an add button.
 * setParentId swaps the controller that holds the sub-tasks and builds a new list view, model,
 * delegate and input on it; refresh then derives visibility, title text and list height from the
 * controller's list and the shared fold flag. A reorder goes from list rows (moveRow) to sub-task
 * indexes (moveSubTask), is put into the controller at once and is stored by the coroutine
 * storeMove. The list has no scrolling of its own, so fitList has to follow each change of its
 * content height.
 */
#include "ui/detail/SubTaskSection.h"

#include "core/base/LogUtil.h"
#include "core/lists/SubTodoListController.h"
#include "core/lists/TaskRowsModel.h"
#include "core/lists/TodoListSortMode.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/detail/DetailNavigation.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowInput.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// Stores a move; a refused one takes the optimistic order back at once.
QCoro::Task<void> storeMove(std::shared_ptr<SubTodoListController> controller, QList<TodoWithCategory> before,
    int gap, int from)
{
    // The parameters are taken by value because the coroutine outlives its caller's stack frame at
    // the first co_await; the shared_ptr also keeps the controller alive when the section has gone
    // on to another task meanwhile.
    try {
        const ReorderResult result = co_await CoreDataService::instance().reorder(before, gap, from);
        if (result.accepted) {
            co_await CoreDataService::instance().syncAfterReorder(result.changedIds);
            co_return;
        }
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("sub-task reorder failed: ") + QString::fromUtf8(e.what()));
    }
    // Reached by a refused result and by a caught exception alike; an accepted move whose sync
    // went through has returned above.
    controller->setList(before);
}
} // namespace

SubTaskSection::SubTaskSection(std::function<void()> addSubTask, QWidget *parent)
    : QWidget(parent)
    , m_addSubTask(std::move(addSubTask))
    , m_column(new QVBoxLayout(this))
{
    // Builds the title row alone. The list is made in setParentId, and the section stays hidden
    // until refresh finds at least one sub-task.
    setObjectName(QStringLiteral("SubTaskSection"));
    m_column->setContentsMargins(8, 8, 8, 0);
    m_column->setSpacing(0);
    const QColor accent = TT::color(TT::data().extraColors.subtask);
    auto *title = new QWidget;
    auto *titleLine = new QHBoxLayout(title);
    titleLine->setContentsMargins(8, 4, 0, 4);
    m_fold = new TextButton(
        QString(), [] { return TT::color(TT::scheme().onSurface, 0.8); }, &ThemeData::titleSmall);
    m_fold->setObjectName(QStringLiteral("subTodo"));
    // The click just flips the shared flag. The redraw comes through the provider's changed signal
    // connected below, so other living sections follow the same click.
    connect(m_fold, &QAbstractButton::clicked, this, [] {
        auto &flag = globalProviderContainer().read(subTodoExpandedProvider);
        flag.set(!flag.value());
    });
    auto *add = new TextButton(
        QStringLiteral("＋ 添加子任务"), [accent] { return accent; }, &ThemeData::labelLarge);
    add->setObjectName(QStringLiteral("add_sub_task"));
    connect(add, &QAbstractButton::clicked, this, [this] {
        if (m_addSubTask) {
            m_addSubTask();
        }
    });
    titleLine->addWidget(m_fold);
    titleLine->addStretch(1);
    titleLine->addWidget(add);
    m_column->addWidget(title);
    connect(&globalProviderContainer().read(subTodoExpandedProvider), &NotifierBase::changed, this,
        &SubTaskSection::refresh);
    hide();
}

SubTaskSection::~SubTaskSection() = default;

ProxyDropableReorderableListView *SubTaskSection::list() const
{
    return m_list;
}

void SubTaskSection::setParentId(const QString &parentIndexId)
{
    // The controller is part of the test, so the first call goes through even when the id equals
    // the initially empty m_parentId.
    if (parentIndexId == m_parentId && m_controller) {
        return;
    }
    m_parentId = parentIndexId;
    // Moving out leaves m_controller null, which is the state an empty id ends in; buildList then
    // makes no list and rows() is empty.
    std::shared_ptr<SubTodoListController> previous = std::move(m_controller);
    if (!parentIndexId.isEmpty()) {
        m_controller = globalProviderContainer().read(subTodoListControllerProvider).acquire(parentIndexId);
    }
    if (m_list) {
        // Later: this may run while the old rows handle the click that opened another task. The
        // old rows read their list until then.
        m_list->hide();
        // The old model was built on the controller without a share in its ownership. The copy
        // captured by this connection holds that share until the old list is destroyed.
        connect(m_list, &QObject::destroyed, [previous] { Q_UNUSED(previous); });
        m_list->deleteLater();
    }
    buildList();
    refresh();
}

void SubTaskSection::buildList()
{
    // The old model and delegate are children of the old list and go with it, so the raw pointers
    // are cleared before the early return below. Without a controller they stay null, which
    // moveRow checks for.
    m_list = nullptr;
    m_model = nullptr;
    m_delegate = nullptr;
    m_input = nullptr;
    if (!m_controller) {
        return;
    }
    auto &c = globalProviderContainer();
    m_list = new ProxyReorderableListView(this);
    m_list->setObjectName(QStringLiteral("subTaskList"));
    m_list->setShrinkWrap(true);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_model = new TaskRowsModel(
        *m_controller, c.read(coreDataOperationsProvider), QStringLiteral("task_item_"), m_list);
    m_model->showSubTasks(c.read(subTodoListControllerProvider));
    m_list->setModel(m_model);
    TaskItemOptions options;
    options.showParent = false;
    options.showCategory = false;
    m_delegate = new TaskItemDelegate(*m_model, options, m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setOnReorder([this](int from, int to) { moveRow(from, to); });
    m_input = new TaskRowInput(m_list->rowsView(), *m_model, *m_delegate, this);
    m_input->keepPainterInStep();
    QPointer<SubTaskSection> self(this);
    m_input->setOnOpen([self](const TodoWithCategory &task) {
        // The id is copied out because the queued call runs after this handler has returned, when
        // the reference `task` may no longer be valid.
        const QString id = task.todo.todoIndexId;
        // After the click is handled: showing the sub-task rebuilds these rows.
        QMetaObject::invokeMethod(
            self, [id] { DetailNavigation::open(id, 1); }, Qt::QueuedConnection);
    });
    // The rows change height with their content and the list's width; the page scrolls, so the
    // list is always as tall as its rows.
    m_list->widget()->installEventFilter(this);
    m_list->rowsView()->installEventFilter(this);
    connect(m_model, &TaskRowsModel::stateChanged, this, &SubTaskSection::refresh);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SubTaskSection::fitList);
    m_column->addWidget(m_list);
}

bool SubTaskSection::eventFilter(QObject *watched, QEvent *event)
{
    if (m_list && (watched == m_list->widget() || watched == m_list->rowsView())
        && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)) {
        // Queued, so the height is not changed in the middle of the layout or resize being
        // delivered. The event itself is passed on, not consumed. Events of a replaced list no
        // longer match, as m_list already points to the new one.
        QMetaObject::invokeMethod(this, &SubTaskSection::fitList, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void SubTaskSection::fitList()
{
    if (m_list) {
        const int height = m_list->sizeHint().height();
        // Setting the height causes a resize, which queues this method again; the comparison ends
        // that cycle. The minimum is compared too, because a layout may have given the right
        // height without it being fixed.
        if (m_list->height() != height || m_list->minimumHeight() != height) {
            m_list->setFixedHeight(height);
        }
    }
}

QList<TodoWithCategory> SubTaskSection::rows() const
{
    // A missing controller and one without a value yet both read as an empty list, which makes
    // refresh hide the section.
    return m_controller && m_controller->value() ? *m_controller->value() : QList<TodoWithCategory>();
}

void SubTaskSection::refresh()
{
    // Counts the controller's list, that is the direct sub-tasks, not the nested rows the model
    // may show between them. At zero the title row and its add button vanish as well.
    const qsizetype count = rows().size();
    setVisible(count > 0);
    const bool expanded = globalProviderContainer().read(subTodoExpandedProvider).value();
    m_fold->setText(
        QStringLiteral("%1 子任务 %2").arg(expanded ? QStringLiteral("▾") : QStringLiteral("▸")).arg(count));
    if (m_list) {
        m_list->setVisible(expanded && count > 0);
        fitList();
    }
}

void SubTaskSection::moveRow(int from, int to)
{
    if (!m_model) {
        return;
    }
    const int count = m_model->rowCount();
    const auto own = [this](int row) { return m_model->subTasksAt(row).level == 0; };
    if (from < 0 || from >= count || !own(from)) {
        // A sub-task's own sub-tasks move in their own page.
        LogUtil::e(QStringLiteral("sub-task reorder of row %1 ignored").arg(from));
        return;
    }
    // The index among the sub-tasks of the one a row is or stands under.
    const auto ownerOf = [&own, count](int row) {
        // Starting at -1 makes the first own row index 0: for the rows A, a1, B, with a1 under A,
        // the results are 0, 0 and 1.
        int index = -1;
        for (int r = 0; r <= row && r < count; ++r) {
            index += own(r) ? 1 : 0;
        }
        return index;
    };
    // The moved sub-task's block runs to the last nested row under it; without such rows blockEnd
    // stays at `from`.
    int blockEnd = from;
    while (blockEnd + 1 < count && !own(blockEnd + 1)) {
        ++blockEnd;
    }
    // Up inserts before the sub-task the row above belongs to; down takes the moved one with
    // the rows under it and inserts after the sub-task the row passed over belongs to.
    const int gap = to <= from ? ownerOf(std::max(0, to))
                               : ownerOf(std::min(count - 1, to - 1 + (blockEnd - from))) + 1;
    // Row numbers can change with the move, so the id is noted first and the current row is set by
    // looking it up again.
    const QString movedId = m_model->taskAt(from)->todo.todoIndexId;
    // With rows A, a1, a2, B, C, moving A from 0 to 2 gives blockEnd 2, looks at row 2 - 1 + 2 = 3
    // (B, index 1) and yields gap 2: A lands after B. Moving C from 4 to 3 yields gap 1, before B.
    moveSubTask(ownerOf(from), gap);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->taskAt(row)->todo.todoIndexId == movedId) {
            m_list->rowsView()->setCurrentIndex(m_model->index(row));
            break;
        }
    }
}

QList<TodoWithCategory> SubTaskSection::movedCopy(QList<TodoWithCategory> list, int from, int gap)
{
    // `gap` counts positions before the removal, so gaps behind `from` shrink by one. For A, B, C,
    // from 0 and gap 2 inserts at 1 and gives B, A, C; from 2 and gap 0 gives C, A, B. Both
    // indexes must be in range, which moveSubTask checks beforehand.
    const TodoWithCategory moved = list.takeAt(from);
    list.insert(gap <= from ? gap : gap - 1, moved);
    return list;
}

void SubTaskSection::moveSubTask(int from, int gap)
{
    const QList<TodoWithCategory> before = rows();
    const qint64 order = globalProviderContainer().read(todoSettingProvider).value().orderType;
    if (todoListSortModeFromValue(order) != TodoListSortMode::manual) {
        ToastUtil::showError(QStringLiteral("仅手动排序时才支持拖拽排序"));
        return;
    }
    // A gap equal to the size is valid and means after the last sub-task, while `from` must name
    // an existing one.
    if (from < 0 || from >= before.size() || gap < 0 || gap > before.size() || !m_controller) {
        LogUtil::e(QStringLiteral("sub-task reorder out of range: %1 -> %2").arg(from).arg(gap));
        return;
    }
    // The gaps on either side of a sub-task both leave it in place, so nothing is stored for them.
    if (gap == from || gap == from + 1) {
        return; // it stays where it is
    }
    // `before` is kept unchanged: the store gets it together with the gap, and it is what
    // storeMove puts back. The returned task is not awaited; the coroutine runs on by itself.
    m_controller->setList(movedCopy(before, from, gap));
    storeMove(m_controller, before, gap, from);
}

} // namespace tarnwick
