#pragma once

#include "ui/lists/TaskRowPainter.h"

#include <QAbstractButton>

#include <functional>

class QVariantAnimation;

namespace tarnwick {

// The title row of one group standing outside a painted list (the sub-tasks of the task page),
// drawn as the lists draw theirs: 16 of space above a bar of 40 with the icon, the title, the
// batch button, the count and the arrow, which turns over 300 ms when the group opens or closes.
// A click on the batch button (a button of its own, for the keyboard too) runs its action; a
// click anywhere else toggles the group.
class TaskGroupTitleWidget : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TaskGroupTitleWidget(QWidget *parent = nullptr);

    // A change of `expanded` turns the arrow to its new side.
    void setTitle(const TaskGroupTitle &title);
    const TaskGroupTitle &title() const { return m_title; }
    // Called with the group's new expanded state.
    void setOnToggle(std::function<void(bool)> onToggle) { m_onToggle = std::move(onToggle); }
    void setOnButtonTap(std::function<void()> onButtonTap) { m_onButtonTap = std::move(onButtonTap); }
    // The batch button; none while the title has no button text.
    QAbstractButton *batchButton() const { return m_button; }
    const QVariantAnimation *arrowAnimation() const { return m_arrow; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButton();

    TaskGroupTitle m_title;
    std::function<void(bool)> m_onToggle;
    std::function<void()> m_onButtonTap;
    QAbstractButton *m_button;
    QVariantAnimation *m_arrow;
};

} // namespace tarnwick
