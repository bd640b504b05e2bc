#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/model/TodoWithCategory.h"

#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace tarnwick {

class SubTodoListController;

// Whether the sub-task section lists its rows: one flag for every task, kept until the process
// ends.
inline const Provider<Notifier<bool>> subTodoExpandedProvider { [](ProviderContainer &) {
    return std::make_unique<Notifier<bool>>(true);
} };

// The sub-tasks of the shown task below its content: a title row ("子任务", their number, the
// fold toggle and "添加子任务") and, while unfolded, one row per sub-task that opens it. Nothing
// at all while the task has none.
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

private:
    void rebuild();
    void showMoveMenu(int index, const QPoint &globalPos);
    std::function<void()> m_addSubTask;
    QString m_parentId;
    std::shared_ptr<SubTodoListController> m_controller;
    QVBoxLayout *m_column;
};

} // namespace tarnwick
