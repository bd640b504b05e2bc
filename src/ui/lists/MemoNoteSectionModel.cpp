/*
 * Flattens sections of items into the rows of a list model and keeps the completion state shown
 * apart from the data delivered. The delivered sections stay untouched; a rebuild copies them,
 * applies the completions under way to the copy and builds the rows from it. Rows hold only
 * indexes into that copy and into a list of sub-task rows, so rows and lists have to be replaced
 * together, inside a model reset. Changes of expansion or sub-tasks rebuild the rows alone.
 */
#include "ui/lists/MemoNoteSectionModel.h"

#include "core/base/ProviderContainer.h"
#include "core/lists/ListRows.h"
#include "core/lists/SubTodoListController.h"
#include "core/lists/TaskListModel.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"

#include <QPointer>

namespace tarnwick {

MemoNoteSectionModel::MemoNoteSectionModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

MemoNoteSectionModel::~MemoNoteSectionModel() = default;

void MemoNoteSectionModel::setSections(QList<Section> sections)
{
    m_delivered = std::move(sections);
    rebuild();
}

void MemoNoteSectionModel::setExpanded(Expanded expanded)
{
    // The function is asked again at each build but not watched, so refresh has to be called when
    // its answers change.
    m_expanded = std::move(expanded);
    refresh();
}

void MemoNoteSectionModel::refresh()
{
    beginResetModel();
    m_rows = buildRows();
    endResetModel();
}

void MemoNoteSectionModel::showSubTasks(SubTodoListControllers &controllers)
{
    m_subs = std::make_unique<SubTaskRows>(controllers, globalProviderContainer().read(coreDataOperationsProvider));
    // Goes to refresh and not to rebuild: the sections have not changed, and buildRows applies
    // completions to the sub-tasks itself.
    connect(m_subs.get(), &SubTaskRows::changed, this, &MemoNoteSectionModel::refresh);
    refresh();
}

void MemoNoteSectionModel::rebuild()
{
    beginResetModel();
    // Starting from the delivered sections each time lets a completion that no longer applies fall
    // away without being undone by hand.
    m_sections = m_delivered;
    for (Section &section : m_sections) {
        m_completing.apply(section.todos);
    }
    m_rows = buildRows();
    endResetModel();
}

// With a closed section of three items followed by an open one of two, both titled, the rows are
// {0,-1}, {1,-1}, {1,0}, {1,1}. It clears the sub-task rows that the old rows point to, so it has
// to run between beginResetModel and endResetModel.
QList<MemoNoteSectionModel::Row> MemoNoteSectionModel::buildRows()
{
    QList<Row> rows;
    m_subRows.clear();
    if (m_subs) {
        m_subs->beginPass();
    }
    QList<SubTaskRows::Row> below;
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections[s];
        if (!section.key.isEmpty()) {
            rows.append(Row { s, -1 });
        }
        if (!isExpanded(section.key)) {
            continue;
        }
        for (int i = 0; i < section.todos.size(); ++i) {
            rows.append(Row { s, i });
            const TodoWithCategory &own = section.todos[i];
            if (!m_subs || own.todo.type != qint64(CoreDataType::todo)) {
                continue;
            }
            below.clear();
            m_subs->append(own, 0, i == section.todos.size() - 1, below);
            for (SubTaskRows::Row &sub : below) {
                m_completing.apply(sub.task.todo);
                // The size before the append is the index the sub-task is about to get, so this
                // line has to stay ahead of the append.
                rows.append(Row { s, i, int(m_subRows.size()) });
                m_subRows.append(std::move(sub));
            }
        }
    }
    if (m_subs) {
        m_subs->endPass();
    }
    return rows;
}

const TodoWithCategory *MemoNoteSectionModel::item(int r) const
{
    if (r < 0 || r >= m_rows.size() || m_rows[r].index < 0) {
        return nullptr;
    }
    const Row &row = m_rows[r];
    // Points into the model's own lists, so the pointer is good only until the next reset.
    return row.sub >= 0 ? &m_subRows[row.sub].task : &m_sections[row.section].todos[row.index];
}

bool MemoNoteSectionModel::isLastOfSection(int r) const
{
    if (isTitle(r)) {
        return false;
    }
    const Row &row = m_rows[r];
    return row.sub >= 0 ? m_subRows[row.sub].isLast : row.index == sectionOf(r).todos.size() - 1;
}

const TodoWithCategory *MemoNoteSectionModel::taskAt(int row) const
{
    const TodoWithCategory *t = item(row);
    return t && t->todo.type == qint64(CoreDataType::todo) ? t : nullptr;
}

TaskRowAccess::SubTaskShape MemoNoteSectionModel::subTasksAt(int row) const
{
    const TodoWithCategory *task = taskAt(row);
    if (!task || !m_subs) {
        return {};
    }
    const int sub = m_rows[row].sub;
    return m_subs->shapeOf(task->todo, sub < 0 ? 0 : m_subRows[sub].level);
}

void MemoNoteSectionModel::toggleSubTasks(int row)
{
    if (const TodoWithCategory *task = taskAt(row); task && m_subs) {
        m_subs->toggle(*task);
    }
}

// Works only on tasks that have a row now; an id inside a closed section is not found and nothing
// happens. A second call for an id still under way returns at once. The id is taken by value
// because the coroutine can outlive the caller's string.
QCoro::Task<void> MemoNoteSectionModel::toggleComplete(QString todoIndexId)
{
    const TodoWithCategory *at = nullptr;
    for (int r = 0; r < m_rows.size() && !at; ++r) {
        if (const TodoWithCategory *t = taskAt(r); t && t->todo.todoIndexId == todoIndexId) {
            at = t;
        }
    }
    if (!at || m_completing.contains(todoIndexId)) {
        co_return;
    }
    // A copy, because the rebuild passed to run replaces the lists that `at` points into.
    const TodoWithCategory item = *at;
    // Named first: g++ 12 destroys temporaries of a co_await expression twice.
    std::function<void()> rebuilding = [this] { rebuild(); };
    QCoro::Task<void> running = m_completing.run(QPointer<QObject>(this),
        globalProviderContainer().read(coreDataOperationsProvider), item, rebuilding, rebuilding);
    co_await running;
}

int MemoNoteSectionModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent has to report 0 rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MemoNoteSectionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const int r = index.row();
    const TodoWithCategory *todo = item(r);
    switch (role) {
    case ProxyDropableReorderableListView::kKeyRole:
        if (!todo) {
            return QStringLiteral("section:") + sectionOf(r).key;
        }
        // A task has one parent, so its id is unique under one item of the section.
        return m_rows[r].sub < 0
            ? todo->todo.todoIndexId
            : sectionOf(r).todos[m_rows[r].index].todo.todoIndexId + QLatin1Char('/') + todo->todo.todoIndexId;
    case TaskListModel::KindRole:
        return int(todo ? ListRow::Kind::item : ListRow::Kind::header);
    case TaskListModel::LastInGroupRole:
        return isLastOfSection(r);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (!todo) {
            return QStringLiteral("%1 %2").arg(sectionOf(r).title).arg(sectionOf(r).todos.size());
        }
        // An item without a title is named by the first 80 characters of its content.
        return todo->todo.title.isEmpty() ? todo->todo.content.left(80) : todo->todo.title;
    default:
        return {};
    }
}

} // namespace tarnwick
