#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/model/TodoWithCategory.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace tarnwick {

class ProxyDropableReorderableListView;
class SubTodoListController;
class TaskItemDelegate;
class TaskRowInput;
class TaskRowsModel;
class TaskGroupTitleWidget;

// Whether the sub-task section lists its rows: one flag for every task, kept until the process
// ends.
inline const Provider<Notifier<bool>> subTodoExpandedProvider { [](ProviderContainer &) {
    return std::make_unique<Notifier<bool>>(true);
} };

// The sub-tasks of the shown task below its content: the lists' group title row (the sub-task
// mark, "子任务", their number, "添加子任务" with a plus, the fold arrow) and, while unfolded, the
// sub-tasks as the task list shows them:
// the list's own task rows (completion box, context menu, swipe panes, their own sub-tasks
// folding out) in a list view, so a long list costs only the rows on screen. A click on a row
// opens the sub-task in this page. Moves (Alt with the arrows, Home and End, or the rows'
// accessibility actions) reorder the sub-tasks in manual order. Nothing at all while the task
// has none or they are loading; the failure's text when they cannot be read.
class SubTaskSection : public QWidget
{
    Q_OBJECT
public:
    SubTaskSection(std::function<void()> addSubTask, QWidget *parent = nullptr);
    ~SubTaskSection() override;
    void setParentId(const QString &parentIndexId);
    QList<TodoWithCategory> rows() const;
    // Moves the sub-task at `from` into the gap `gap` (0 before the first, count after the
    // last; counted before the move), in manual order only: shown at once, then stored.
    void moveSubTask(int from, int gap);
    // The list after such a move.
    static QList<TodoWithCategory> movedCopy(QList<TodoWithCategory> list, int from, int gap);

    // The rows' list (none while the task has no sub-task controller).
    ProxyDropableReorderableListView *list() const;
    TaskRowsModel *model() const { return m_model; }
    TaskRowInput *input() const { return m_input; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildList();
    void refresh();
    void fitList();
    // A move asked for by the list's reorder actions, in rows of the list (which show the
    // sub-tasks' own sub-tasks too).
    void moveRow(int from, int to);

    std::function<void()> m_addSubTask;
    QString m_parentId;
    std::shared_ptr<SubTodoListController> m_controller;
    QVBoxLayout *m_column;
    TaskGroupTitleWidget *m_title;
    QLabel *m_error;
    QPointer<ProxyDropableReorderableListView> m_list;
    TaskRowsModel *m_model = nullptr;
    TaskItemDelegate *m_delegate = nullptr;
    TaskRowInput *m_input = nullptr;
};

} // namespace tarnwick
