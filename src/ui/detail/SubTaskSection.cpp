#include "ui/detail/SubTaskSection.h"

#include "core/lists/SubTodoListController.h"
#include "ui/detail/DetailNavigation.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
}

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
        auto *b = new TextButton(box + QStringLiteral("  ") + (row.todo.title.isEmpty() ? QStringLiteral("（无标题）") : row.todo.title),
            [done = row.todo.complete == 1] { return TT::color(TT::scheme().onSurface, done ? 0.4 : 0.85); },
            &ThemeData::bodyLarge);
        b->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        b->setObjectName(QStringLiteral("task_item_") + id);
        connect(b, &QAbstractButton::clicked, this, [id] { DetailNavigation::open(id, 1); });
        m_column->addWidget(b);
    }
}

} // namespace tarnwick
