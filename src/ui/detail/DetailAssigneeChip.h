#pragma once

#include "core/model/Todo.h"

#include <QAbstractButton>

class QLabel;

namespace tarnwick {

class AssignedToChipFromTodo;

// The assignee chip of the task page's header: a small glyph and "指派" on a faint pill while
// the task is assigned to nobody, otherwise the assignee's chip. A press anywhere on it is one
// click of the whole chip.
class DetailAssigneeChip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit DetailAssigneeChip(QWidget *parent = nullptr);

    void setTodo(const Todo &todo);
    // True while it shows "指派" (the task is assigned to nobody).
    bool showsPill() const { return m_pill; }
    AssignedToChipFromTodo *chip() const { return m_chip; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    bool m_pill = true;
    QWidget *m_pillRow;
    QLabel *m_glyph;
    QLabel *m_label;
    AssignedToChipFromTodo *m_chip;
};

} // namespace tarnwick
