#pragma once

#include "core/lists/CompletionOverrides.h"
#include "core/lists/TaskRowAccess.h"
#include "core/lists/TodoListGroup.h"

#include <QAbstractListModel>
#include <QDate>

#include <functional>

namespace tarnwick {

// The rows of a side page: for each day group a title row, then, while the group is expanded,
// one row per item. Expansion is asked of `isExpanded` with the group's expansion key. Task rows
// are the task list's rows: the model answers the task row painter's and input's questions
// (the row kind and the last row of a group, TaskListModel's roles, and TaskRowAccess).
class SidePageModel : public QAbstractListModel, public TaskRowAccess
{
    Q_OBJECT
public:
    // Above the roles of TaskListModel, which this model answers too.
    enum Role {
        IsHeaderRole = Qt::UserRole + 100,
        TitleRole,
        SubtitleRole,
        ExpandedRole,
        GroupRole,
    };

    SidePageModel(std::function<QString(QDate)> groupTitle, std::function<QString(QDate)> expansionKey,
        std::function<bool(const QString &key)> isExpanded, QObject *parent = nullptr);

    // Replaces every row (a new delivery of the page's list).
    void setGroups(DayGroupedList groups);
    // Re-reads the expanded flags (after one was toggled).
    void refreshExpansion();

    // The groups as delivered, with completions that are under way shown in their new state.
    const DayGroupedList &groups() const { return m_groups; }
    // The item of an item row (a task, memo or note); none for a title row.
    const TodoWithCategory *itemAt(int row) const;
    // The task of a task row; none for title, memo and note rows.
    const TodoWithCategory *taskAt(int row) const override;
    // Completes an open task or reopens a completed one, shown at once.
    QCoro::Task<void> toggleComplete(QString todoIndexId) override;
    QString expansionKeyOf(int group) const { return m_expansionKey(m_groups.at(group).day); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    struct Entry
    {
        int group;
        int item; // -1 for the group's title row
    };
    void rebuild();

    std::function<QString(QDate)> m_groupTitle;
    std::function<QString(QDate)> m_expansionKey;
    std::function<bool(const QString &)> m_isExpanded;
    DayGroupedList m_delivered;
    DayGroupedList m_groups;
    QList<Entry> m_entries;
    CompletionOverrides m_completing;
};

} // namespace tarnwick
