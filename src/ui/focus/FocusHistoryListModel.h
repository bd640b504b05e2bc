#pragma once

#include "core/focus/FocusHistoryState.h"

#include <QAbstractListModel>

namespace tarnwick {

// The focus records of the chosen day, one row each, in the order the server sent them.
class FocusHistoryListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, SummaryRole, IdRole };

    using QAbstractListModel::QAbstractListModel;

    void setEntries(const QList<FocusHistoryEntry> &entries);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<FocusHistoryEntry> m_entries;
};

} // namespace tarnwick
