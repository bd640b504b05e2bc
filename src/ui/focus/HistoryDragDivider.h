#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace tarnwick {

// The strip between the focus history panel and the timer: a thin vertical line; dragging it
// sideways reports each move's horizontal distance (right widens the panel at its left).
class HistoryDragDivider : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 12;

    explicit HistoryDragDivider(std::function<void(double dx)> onDrag, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void(double)> m_onDrag;
    std::optional<double> m_lastX;
};

} // namespace tarnwick
