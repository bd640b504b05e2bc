/*
 * Turns day groups into the base model's sections and answers the roles where title rows differ
 * from items. A row for which item() returns null is a title, and its key, title and expansion
 * then come from its section.
 */
#include "ui/lists/SidePageModel.h"

#include "ui/toolkit/ProxyDropableReorderableListView.h"

namespace tarnwick {

SidePageModel::SidePageModel(std::function<QString(QDate)> groupTitle,
    std::function<QString(QDate)> expansionKey, std::function<bool(const QString &)> isExpanded, QObject *parent)
    : MemoNoteSectionModel(parent)
    , m_groupTitle(std::move(groupTitle))
    , m_expansionKey(std::move(expansionKey))
{
    setExpanded(std::move(isExpanded));
}

void SidePageModel::setGroups(DayGroupedList groups)
{
    m_groups = std::move(groups);
    QList<Section> sections;
    sections.reserve(m_groups.size());
    for (const DayGroup &g : std::as_const(m_groups)) {
        // One section per group, in the same order, so a section's index also indexes m_groups.
        // With SidePage's trash prefix, 3 May 2024 normally gets the key "deleted_task_2024-05-03
        // 00:00:00.000".
        sections.append(Section { m_expansionKey(g.day), m_groupTitle(g.day), CoreDataType::todo, g.todos });
    }
    setSections(std::move(sections));
}

QVariant SidePageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const int r = index.row();
    const TodoWithCategory *shown = item(r);
    switch (role) {
    case ProxyDropableReorderableListView::kKeyRole:
        return shown ? MemoNoteSectionModel::data(index, role) : QVariant(sectionOf(r).key);
    case IsHeaderRole:
        return !shown;
    case Qt::DisplayRole:
    case TitleRole:
        return shown ? shown->todo.title : sectionOf(r).title;
    case ExpandedRole:
        return shown ? QVariant() : QVariant(isExpanded(sectionOf(r).key));
    // Answered for items as well as titles; the delegate uses it to look up the day in groups().
    case GroupRole:
        return row(r).section;
    default:
        return MemoNoteSectionModel::data(index, role);
    }
}

} // namespace tarnwick
