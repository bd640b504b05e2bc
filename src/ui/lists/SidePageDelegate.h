#pragma once

#include "ui/lists/MemoNoteRowDelegate.h"
#include "ui/lists/TaskItemOptions.h"
#include "ui/lists/TaskRowPainter.h"

namespace tarnwick {

class SidePageModel;

// Paints the rows of a side page: a day's title row as the task list's group titles (title,
// batch button with its mark, count, the arrow turning over 300 ms); the items as the lists
// paint them, in a day's card: task rows as the task list, memo and note rows as the memo and
// note lists' rows within a section (a divider above each, the day's last row rounding the
// card's bottom). All text is plain text.
class SidePageDelegate : public MemoNoteRowDelegate
{
    Q_OBJECT
public:
    SidePageDelegate(QString batchText, SidePageModel &model, const TaskItemOptions &taskOptions,
        QObject *parent = nullptr);

    // What a day's title row shows (at rest: the arrow on the group's side).
    TaskGroupTitle titleOf(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QString m_batchText;
    SidePageModel &m_model;
};

} // namespace tarnwick
