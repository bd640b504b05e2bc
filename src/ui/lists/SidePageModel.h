#pragma once

#include "core/lists/TodoListGroup.h"
#include "ui/lists/MemoNoteSectionModel.h"

#include <QDate>

#include <functional>

namespace tarnwick {

// The rows of a side page: for each day group a title row, then, while the group is expanded,
// one row per item, each task followed by its shown sub-tasks once they are switched on.
// Expansion is asked of `isExpanded` with the group's expansion key. Task rows are the task
// list's rows (see MemoNoteSectionModel).
class SidePageModel : public MemoNoteSectionModel
{
    Q_OBJECT
public:
    // Above the roles of TaskListModel, which this model answers too.
    enum Role {
        IsHeaderRole = Qt::UserRole + 100,
        TitleRole,
        ExpandedRole,
        GroupRole,
    };

    SidePageModel(std::function<QString(QDate)> groupTitle, std::function<QString(QDate)> expansionKey,
        std::function<bool(const QString &key)> isExpanded, QObject *parent = nullptr);

    // Replaces every row (a new delivery of the page's list).
    void setGroups(DayGroupedList groups);
    // Re-reads the expanded flags (after one was toggled).
    void refreshExpansion() { refresh(); }

    // The groups as delivered.
    const DayGroupedList &groups() const { return m_groups; }
    QString expansionKeyOf(int group) const { return m_expansionKey(m_groups.at(group).day); }

    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::function<QString(QDate)> m_groupTitle;
    std::function<QString(QDate)> m_expansionKey;
    DayGroupedList m_groups;
};

} // namespace tarnwick
