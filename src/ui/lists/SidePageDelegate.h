#pragma once

#include "ui/lists/TaskItemOptions.h"

#include <QStyledItemDelegate>

namespace tarnwick {

class SidePageModel;
class TaskItemDelegate;

// Paints the rows of a side page: a day's title row (expand arrow, title, batch button), task
// rows as the task list paints them, and memo and note rows as cards (a mark of their kind, the
// title and the category). All text is plain text.
class SidePageDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    SidePageDelegate(QString batchText, SidePageModel &model, const TaskItemOptions &taskOptions,
        QObject *parent = nullptr);

    static constexpr int kHeaderHeight = 44;
    static constexpr int kRowHeight = 52;

    // Where a title row's batch button lies within the row.
    static QRect batchButtonRect(const QRect &row);

    // The painter of the task rows, which the rows' input shares.
    TaskItemDelegate &taskDelegate() const { return *m_tasks; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QString m_batchText;
    SidePageModel &m_model;
    TaskItemDelegate *m_tasks;
};

} // namespace tarnwick
