#pragma once

#include "core/lists/TodoListGroup.h"

#include <QAbstractListModel>
#include <QDate>

#include <functional>

namespace tarnwick {

// The rows of a side page: for each day group a title row, then, while the group is expanded,
// one row per item. Expansion is asked of `isExpanded` with the group's expansion key.
class SidePageModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        IsHeaderRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        ExpandedRole,
        GroupRole,
        ItemTypeRole,
        CompleteRole,
    };

    SidePageModel(std::function<QString(QDate)> groupTitle, std::function<QString(QDate)> expansionKey,
        std::function<bool(const QString &key)> isExpanded, QObject *parent = nullptr);

    // Replaces every row (a new delivery of the page's list).
    void setGroups(DayGroupedList groups);
    // Re-reads the expanded flags (after one was toggled).
    void refreshExpansion();

    const DayGroupedList &groups() const { return m_groups; }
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
    DayGroupedList m_groups;
    QList<Entry> m_entries;
};

} // namespace tarnwick
