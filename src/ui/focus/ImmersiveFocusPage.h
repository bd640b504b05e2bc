#pragma once

#include "core/base/ClockTimer.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace tarnwick {

class RealWindowButtons;
class TomatoController;

// The whole window in black with only the period's time in large digits, moved to a random place
// once the size is known, after every resize and every five minutes, so that no spot of the
// screen shows the same picture for long. A tap anywhere closes it.
class ImmersiveFocusPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kMoveMs = 300 * 1000;

    explicit ImmersiveFocusPage(QWidget *parent = nullptr);
    ~ImmersiveFocusPage() override;
    QPointF timePosition() const { return m_position; }
    // Where the time goes in the room it may move in, as two fractions 0..1: random unless a
    // place is fixed here (pictures that must come out the same every time).
    static void fixPlacement(std::optional<QPointF> fractions);
    QString timeText() const;
    QColor timeColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void move();
    void setCaptionOverBlack(bool overBlack);

    TomatoController &m_controller;
    ClockTimer m_mover;
    QPointF m_position;
    QPointer<RealWindowButtons> m_buttons;
};

} // namespace tarnwick
