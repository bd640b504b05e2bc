#pragma once

#include "ui/toolkit/SmallIconButton.h"

class QVariantAnimation;

namespace tarnwick {

// The arrow under the list views' rows: it points down while the grid can grow and up while it
// can shrink, and turns between the two.
class ScheduleExpandArrow : public SmallIconButton
{
    Q_OBJECT
public:
    static constexpr int kTurnMs = 500;

    ScheduleExpandArrow(std::function<void()> onTap, QWidget *parent = nullptr);

    // Turns to point up or down; without `animate` it points there at once.
    void setPointingUp(bool up, bool animate = true);
    bool pointsUp() const { return m_up; }
    // The arrow's turn in degrees from pointing right: 90 down, 270 up.
    double angle() const { return m_angle; }
    QVariantAnimation *turn() const { return m_turn; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_turn;
    bool m_up = false;
    double m_angle = 90;
};

} // namespace tarnwick
