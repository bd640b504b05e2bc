#include "ui/lists/SidePageModel.h"

#include "core/base/ProviderContainer.h"
#include "core/lists/ListRows.h"
#include "core/lists/TaskListModel.h"
#include "core/model/CoreDataType.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"

#include <QPointer>

namespace tarnwick {

SidePageModel::SidePageModel(std::function<QString(QDate)> groupTitle,
    std::function<QString(QDate)> expansionKey, std::function<bool(const QString &)> isExpanded, QObject *parent)
    : QAbstractListModel(parent)
    , m_groupTitle(std::move(groupTitle))
    , m_expansionKey(std::move(expansionKey))
    , m_isExpanded(std::move(isExpanded))
{
}

void SidePageModel::setGroups(DayGroupedList groups)
{
    m_delivered = std::move(groups);
    rebuild();
}

void SidePageModel::refreshExpansion()
{
    rebuild();
}

void SidePageModel::rebuild()
{
    beginResetModel();
    m_groups = m_delivered;
    for (DayGroup &g : m_groups) {
        m_completing.apply(g.todos);
    }
    m_entries.clear();
    for (int g = 0; g < m_groups.size(); ++g) {
        m_entries.append({ g, -1 });
        if (!m_isExpanded(expansionKeyOf(g))) {
            continue;
        }
        for (int i = 0; i < m_groups.at(g).todos.size(); ++i) {
            m_entries.append({ g, i });
        }
    }
    endResetModel();
}

const TodoWithCategory *SidePageModel::itemAt(int row) const
{
    if (row < 0 || row >= m_entries.size() || m_entries.at(row).item < 0) {
        return nullptr;
    }
    return &m_groups.at(m_entries.at(row).group).todos.at(m_entries.at(row).item);
}

const TodoWithCategory *SidePageModel::taskAt(int row) const
{
    const TodoWithCategory *item = itemAt(row);
    return item && item->todo.type == static_cast<qint64>(CoreDataType::todo) ? item : nullptr;
}

QCoro::Task<void> SidePageModel::toggleComplete(QString todoIndexId)
{
    int row = -1;
    for (int r = 0; r < m_entries.size() && row < 0; ++r) {
        if (const TodoWithCategory *t = taskAt(r); t && t->todo.todoIndexId == todoIndexId) {
            row = r;
        }
    }
    if (row < 0 || m_completing.contains(todoIndexId)) {
        co_return;
    }
    const TodoWithCategory item = *taskAt(row);
    // Named first: g++ 12 destroys temporaries of a co_await expression twice.
    std::function<void()> rebuilding = [this] { rebuild(); };
    QCoro::Task<void> running = m_completing.run(QPointer<QObject>(this),
        globalProviderContainer().read(coreDataOperationsProvider), item, rebuilding, rebuilding);
    co_await running;
}

int SidePageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant SidePageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size()) {
        return {};
    }
    const Entry &e = m_entries.at(index.row());
    const DayGroup &group = m_groups.at(e.group);
    if (e.item < 0) {
        switch (role) {
        case ProxyDropableReorderableListView::kKeyRole:
            return expansionKeyOf(e.group);
        case IsHeaderRole:
            return true;
        case Qt::DisplayRole:
        case TitleRole:
            return m_groupTitle(group.day);
        case ExpandedRole:
            return m_isExpanded(expansionKeyOf(e.group));
        case GroupRole:
            return e.group;
        case TaskListModel::KindRole:
            return static_cast<int>(ListRow::Kind::header);
        default:
            return {};
        }
    }
    const TodoWithCategory &row = group.todos.at(e.item);
    switch (role) {
    case ProxyDropableReorderableListView::kKeyRole:
        return row.todo.todoIndexId;
    case IsHeaderRole:
        return false;
    case Qt::DisplayRole:
    case TitleRole:
        return row.todo.title;
    case SubtitleRole:
        return row.category ? row.category->title : QStringLiteral("收集箱");
    case GroupRole:
        return e.group;
    case TaskListModel::KindRole:
        return static_cast<int>(ListRow::Kind::item);
    case TaskListModel::LastInGroupRole:
        return e.item == group.todos.size() - 1;
    default:
        return {};
    }
}

} // namespace tarnwick
