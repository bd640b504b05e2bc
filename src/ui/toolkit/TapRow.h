#pragma once

#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace tarnwick {

// A settings row that is one tap target as a whole: a left-button release inside it runs `onTap`.
class TapRow : public QWidget
{
public:
    TapRow(std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(52);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onTap();
        }
    }

private:
    std::function<void()> m_onTap;
};

} // namespace tarnwick
