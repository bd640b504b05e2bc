#pragma once

#include "ui/lists/TaskItemOptions.h"
#include "ui/lists/TaskRowPainter.h"
#include "ui/toolkit/RowAnimations.h"

#include <QStyledItemDelegate>

namespace tarnwick {

class SidePageModel;
class TaskItemDelegate;

// Paints the rows of a side page: a day's title row as the task list's group titles (title,
// batch button with its mark, count, the arrow turning over 300 ms), task rows as the task list
// paints them, and memo and note rows as cards (a mark of their kind, the title and the
// category). All text is plain text.
class SidePageDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    SidePageDelegate(QString batchText, SidePageModel &model, const TaskItemOptions &taskOptions,
        QObject *parent = nullptr);

    static constexpr int kRowHeight = 52;

    // What a day's title row shows (at rest: the arrow on the group's side).
    TaskGroupTitle titleOf(const QModelIndex &index) const;
    const RowAnimations &titleArrows() const { return m_titleArrows; }

    // The painter of the task rows, which the rows' input shares.
    TaskItemDelegate &taskDelegate() const { return *m_tasks; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QString m_batchText;
    SidePageModel &m_model;
    TaskItemDelegate *m_tasks;
    // By day: title rows' arrows turning.
    mutable RowAnimations m_titleArrows { TaskRowPainter::kTitleArrowMs };
};

} // namespace tarnwick
