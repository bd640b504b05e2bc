/*
 * Serves a list of focus entries to a view, one row each, and replaces the list as a whole instead
 * of row by row.
 */
#include "ui/focus/FocusHistoryListModel.h"

namespace tarnwick {

void FocusHistoryListModel::setEntries(const QList<FocusHistoryEntry> &entries)
{
    // The page calls this on every state or theme change; a reset for an equal list would
    // needlessly clear the view's current index and selection.
    if (entries == m_entries) {
        return;
    }
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

int FocusHistoryListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which is a row, has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant FocusHistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size()) {
        return {};
    }
    const FocusHistoryRecord &r = m_entries.at(index.row()).record;
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return r.todoTitle;
    case SummaryRole:
        return r.summaryLine();
    case IdRole:
        return r.tomatoIndexId;
    default:
        return {};
    }
}

} // namespace tarnwick
