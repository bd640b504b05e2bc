#pragma once

#include "ui/lists/RowAssignees.h"
#include "ui/lists/TaskItemOptions.h"
#include "ui/lists/TaskRowPainter.h"
#include "ui/toolkit/RowAnimations.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

namespace tarnwick {

class TaskRowAccess;
class TaskRowSwipe;

// The titles of parent tasks for the rows' parent line, looked up once and kept until the list
// is delivered again. A layout asks for every shown parent at once; they are read together in one
// look-up, and `changed` follows its answer, so the list is laid out again once, not once per
// parent (at thousands of sub-tasks that was thousands of layouts of the whole list).
class ParentTitleCache : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // The title when known; starts a look-up and answers empty otherwise.
    QString titleOf(const QString &parentIndexId);
    void clear() { m_titles.clear(); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> lookUp(QStringList parentIndexIds);
    QHash<QString, QString> m_titles;
    QStringList m_pending;
};

// Paints the rows of a task list: group title rows (model KindRole 0) and task rows.
class TaskItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TaskItemDelegate(TaskRowAccess &access, TaskItemOptions options, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    const TaskItemOptions &options() const { return m_options; }
    // The options of one row: the list's, with the repeat mark of a row the model marks as a
    // later occurrence (TaskListModel::LaterRepeatRole).
    TaskItemOptions optionsAt(const QModelIndex &index) const;
    // The width rows are laid out for (the list's width).
    void setRowWidth(int width) { m_width = width; }
    // Whether rows show the category chip (a list of one category leaves it out); lay the rows
    // out again after a change.
    void setShowCategory(bool show) { m_options.showCategory = show; }
    // Settings are read at most once per layout; call when they may have changed.
    void refreshSettings() { m_settings = TaskRowPainter::ContentSettings::current(); }
    ParentTitleCache &parentTitles() { return m_parents; }
    // The swipe panes whose shifted row is painted slid aside.
    void setSwipe(const TaskRowSwipe *swipe) { m_swipe = swipe; }
    const TaskRowSwipe *swipe() const { return m_swipe; }

    // The row's expand arrow was used: the arrow turns to the row's new state and, when the row
    // opened, the sub-tasks that appear under it fade in. `viewport` is repainted meanwhile.
    void subTasksToggled(const QModelIndex &index, QWidget *viewport);
    // The opacity of a row that is fading in under a row just opened; 1 otherwise.
    double fadeOf(const QModelIndex &index) const;

    static bool isTitleRow(const QModelIndex &index);
Q_SIGNALS:
    // What the rows show of other records (a parent's title, an assignee's name) has arrived:
    // lay the rows out again.
    void rowsChanged();

public:
    static TaskGroupTitle titleOf(const QModelIndex &index);
    TaskRowPainter::RowState stateOf(const QModelIndex &index, const QStyleOptionViewItem *option = nullptr) const;

private:
    TaskRowAccess &m_access;
    TaskItemOptions m_options;
    int m_width = 400;
    TaskRowPainter::ContentSettings m_settings;
    mutable ParentTitleCache m_parents;
    mutable RowAssignees m_assignees;
    const TaskRowSwipe *m_swipe = nullptr;
    // By todoIndexId: arrows turning, and rows whose sub-tasks fade in.
    RowAnimations m_arrows { kExpandMs };
    RowAnimations m_opening { kExpandMs };
    // By todoIndexId: pin marks fading in or out; painting follows each row's pin.
    mutable RowAnimations m_pins { kPinFadeMs };
    static constexpr int kExpandMs = 300;

public:
    static constexpr int kPinFadeMs = 500;
    const RowAnimations &pinFades() const { return m_pins; }
};

} // namespace tarnwick
