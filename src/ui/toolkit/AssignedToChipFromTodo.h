#pragma once

#include "ui/toolkit/AssignedToChip.h"

#include "core/model/Todo.h"

#include <QWidget>

namespace tarnwick {

// The assignee chip of a task: empty when the task is not assigned; otherwise the chip (with the
// name) under the root category of the task's category, looked up once per category.
class AssignedToChipFromTodo : public QWidget
{
    Q_OBJECT
public:
    AssignedToChipFromTodo(const Todo &todo, AssignedToChipSize size, QWidget *parent = nullptr);

    void setTodo(const Todo &todo);
    AssignedToChip *chip() const { return m_chip; }
    // The root category id once looked up (empty until then).
    QString rootCategoryId() const { return m_rootId; }

private:
    void lookUpRoot();

    Todo m_todo;
    AssignedToChipSize m_size;
    AssignedToChip *m_chip = nullptr;
    QString m_lookedUpFor;
    QString m_rootId;
    quint64 m_lookup = 0;
};

} // namespace tarnwick
