#include "ui/lists/MemoNoteSectionModel.h"

#include "ui/toolkit/ProxyDropableReorderableListView.h"

namespace tarnwick {

MemoNoteSectionModel::MemoNoteSectionModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void MemoNoteSectionModel::setSections(QList<Section> sections)
{
    beginResetModel();
    m_sections = std::move(sections);
    m_rows = buildRows();
    endResetModel();
}

void MemoNoteSectionModel::setExpanded(Expanded expanded)
{
    m_expanded = std::move(expanded);
    refresh();
}

void MemoNoteSectionModel::refresh()
{
    beginResetModel();
    m_rows = buildRows();
    endResetModel();
}

QList<MemoNoteSectionModel::Row> MemoNoteSectionModel::buildRows() const
{
    QList<Row> rows;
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
        }
    }
    return rows;
}

const TodoWithCategory *MemoNoteSectionModel::item(int r) const
{
    if (r < 0 || r >= m_rows.size() || m_rows[r].index < 0) {
        return nullptr;
    }
    return &m_sections[m_rows[r].section].todos[m_rows[r].index];
}

bool MemoNoteSectionModel::isLastOfSection(int r) const
{
    return !isTitle(r) && m_rows[r].index == sectionOf(r).todos.size() - 1;
}

int MemoNoteSectionModel::rowCount(const QModelIndex &parent) const
{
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
        return todo ? todo->todo.todoIndexId : QStringLiteral("section:") + sectionOf(r).key;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (!todo) {
            return QStringLiteral("%1 %2").arg(sectionOf(r).title).arg(sectionOf(r).todos.size());
        }
        return todo->todo.title.isEmpty() ? todo->todo.content.left(80) : todo->todo.title;
    default:
        return {};
    }
}

} // namespace tarnwick
