#pragma once

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace tarnwick {

class ProxyDropableReorderableListView;
class TaskItemDelegate;
class TaskListModel;
class TaskRowInput;

// The grouped task list of the task tab: the filter header, the groups with their title rows
// and batch buttons, the task rows and the end marker; loading, error and empty pages. Moves
// in manual order come through the list's row actions (keyboard, assistive technology).
class TaskListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TaskListWidget(QWidget *parent = nullptr);

    TaskListModel *model() const { return m_model; }
    ProxyDropableReorderableListView *list() const { return m_list; }
    TaskItemDelegate *delegate() const { return m_delegate; }
    // 0 loading, 1 error, 2 empty, 3 list.
    int page() const;

    TaskRowInput *input() const { return m_input; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshState();
    void rebuildHeaders();
    // The rows' options that follow the filter kind.
    void followKind();
    // The highlighted row is the item the detail shows (after a step back too).
    void followOpenItem();
    // A click on a title row: the batch button runs its action, the bar toggles the group.
    void titleRowTapped(const QModelIndex &index, const QPoint &pos, bool activated);

    TaskListModel *m_model;
    TaskItemDelegate *m_delegate;
    TaskRowInput *m_input;
    QStackedLayout *m_stack;
    ProxyDropableReorderableListView *m_list;
    QWidget *m_errorPage = nullptr;
    QWidget *m_emptyPage = nullptr;
    QPointer<QWidget> m_emptyHeader;
    QString m_currentKey;
    bool m_compact = false;
};

} // namespace tarnwick
