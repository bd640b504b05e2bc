#include "ui/detail/SubTaskSection.h"

#include "core/base/LogUtil.h"
#include "core/lists/SubTodoListController.h"
#include "core/lists/TodoListSortMode.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/tasks/CoreDataService.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/detail/DetailNavigation.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// Stores a move; a refused one takes the optimistic order back at once.
QCoro::Task<void> storeMove(std::shared_ptr<SubTodoListController> controller, QList<TodoWithCategory> before,
    int gap, int from)
{
    try {
        const ReorderResult result = co_await CoreDataService::instance().reorder(before, gap, from);
        if (result.accepted) {
            co_await CoreDataService::instance().syncAfterReorder(result.changedIds);
            co_return;
        }
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("sub-task reorder failed: ") + QString::fromUtf8(e.what()));
    }
    controller->setList(before);
}

// A sub-task row: opens the sub-task, and offers the moves on a right click.
class SubTaskRow : public TextButton
{
public:
    using TextButton::TextButton;
    std::function<void(const QPoint &)> onMenu;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (onMenu) {
            onMenu(event->globalPos());
        }
    }
};
} // namespace

SubTaskSection::SubTaskSection(std::function<void()> addSubTask, QWidget *parent)
    : QWidget(parent)
    , m_addSubTask(std::move(addSubTask))
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("SubTaskSection"));
    m_column->setContentsMargins(8, 8, 8, 0);
    m_column->setSpacing(0);
    connect(&globalProviderContainer().read(subTodoExpandedProvider), &NotifierBase::changed, this,
        &SubTaskSection::rebuild);
    hide();
}

SubTaskSection::~SubTaskSection() = default;

void SubTaskSection::setParentId(const QString &parentIndexId)
{
    if (parentIndexId == m_parentId && m_controller) {
        return;
    }
    m_parentId = parentIndexId;
    m_controller.reset();
    if (!parentIndexId.isEmpty()) {
        m_controller = globalProviderContainer().read(subTodoListControllerProvider).acquire(parentIndexId);
        connect(m_controller.get(), &StreamStateBase::changed, this, &SubTaskSection::rebuild);
    }
    rebuild();
}

QList<TodoWithCategory> SubTaskSection::rows() const
{
    return m_controller && m_controller->value() ? *m_controller->value() : QList<TodoWithCategory>();
}

void SubTaskSection::rebuild()
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    const QList<TodoWithCategory> list = rows();
    setVisible(!list.isEmpty());
    if (list.isEmpty()) {
        return;
    }
    auto &expanded = globalProviderContainer().read(subTodoExpandedProvider);
    const QColor accent = TT::color(TT::data().extraColors.subtask);
    auto *title = new QWidget;
    auto *titleLine = new QHBoxLayout(title);
    titleLine->setContentsMargins(8, 4, 0, 4);
    auto *fold = new TextButton(QStringLiteral("%1 子任务 %2").arg(expanded.value() ? QStringLiteral("▾") : QStringLiteral("▸")).arg(list.size()),
        [] { return TT::color(TT::scheme().onSurface, 0.8); }, &ThemeData::titleSmall);
    fold->setObjectName(QStringLiteral("subTodo"));
    connect(fold, &QAbstractButton::clicked, this, [] {
        auto &flag = globalProviderContainer().read(subTodoExpandedProvider);
        flag.set(!flag.value());
    });
    auto *add = new TextButton(QStringLiteral("＋ 添加子任务"), [accent] { return accent; }, &ThemeData::labelLarge);
    add->setObjectName(QStringLiteral("add_sub_task"));
    connect(add, &QAbstractButton::clicked, this, [this] {
        if (m_addSubTask) {
            m_addSubTask();
        }
    });
    titleLine->addWidget(fold);
    titleLine->addStretch(1);
    titleLine->addWidget(add);
    m_column->addWidget(title);
    if (!expanded.value()) {
        return;
    }
    for (const TodoWithCategory &row : list) {
        const QString id = row.todo.todoIndexId;
        const QString box = row.todo.complete == 1 ? QStringLiteral("☑") : QStringLiteral("☐");
        auto *b = new SubTaskRow(box + QStringLiteral("  ") + (row.todo.title.isEmpty() ? QStringLiteral("（无标题）") : row.todo.title),
            [done = row.todo.complete == 1] { return TT::color(TT::scheme().onSurface, done ? 0.4 : 0.85); },
            &ThemeData::bodyLarge);
        b->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        b->setObjectName(QStringLiteral("task_item_") + id);
        connect(b, &QAbstractButton::clicked, this, [id] { DetailNavigation::open(id, 1); });
        const int index = static_cast<int>(m_column->count()) - 1;
        b->onMenu = [this, index](const QPoint &at) { showMoveMenu(index, at); };
        m_column->addWidget(b);
    }
}

QList<TodoWithCategory> SubTaskSection::movedCopy(QList<TodoWithCategory> list, int from, int gap)
{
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
    if (from < 0 || from >= before.size() || gap < 0 || gap > before.size() || !m_controller) {
        LogUtil::e(QStringLiteral("sub-task reorder out of range: %1 -> %2").arg(from).arg(gap));
        return;
    }
    m_controller->setList(movedCopy(before, from, gap));
    storeMove(m_controller, before, gap, from);
}

void SubTaskSection::showMoveMenu(int index, const QPoint &globalPos)
{
    const int count = static_cast<int>(rows().size());
    const QList<SecondaryTapDialogItem> items { { QIcon(), QStringLiteral("移到最前") }, { QIcon(), QStringLiteral("上移") },
        { QIcon(), QStringLiteral("下移") }, { QIcon(), QStringLiteral("移到最后") } };
    QPointer<SubTaskSection> self(this);
    DialogUtil::showSecondaryTapDialog(this, globalPos, items, [self, index, count](int choice) {
        if (!self) {
            return;
        }
        const int gaps[] = { 0, index - 1, index + 2, count };
        if (choice >= 0 && choice < 4 && gaps[choice] >= 0 && gaps[choice] <= count && gaps[choice] != index
            && gaps[choice] != index + 1) {
            self->moveSubTask(index, gaps[choice]);
        }
    });
}

} // namespace tarnwick
