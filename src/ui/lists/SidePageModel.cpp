#include "ui/lists/SidePageModel.h"

#include "ui/toolkit/ProxyDropableReorderableListView.h"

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
    m_groups = std::move(groups);
    rebuild();
}

void SidePageModel::refreshExpansion()
{
    rebuild();
}

void SidePageModel::rebuild()
{
    beginResetModel();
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
    case ItemTypeRole:
        return row.todo.type;
    case CompleteRole:
        return row.todo.complete == 1;
    default:
        return {};
    }
}

} // namespace tarnwick
