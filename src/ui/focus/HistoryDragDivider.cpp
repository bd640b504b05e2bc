/*
 * Draws a thin vertical line and turns a left-button drag into horizontal steps for a callback. A
 * press stores the pointer's x, each move reports the distance from the stored x, and a release
 * clears it; an empty m_lastX means no drag is running.
 */
#include "ui/focus/HistoryDragDivider.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarnwick {

HistoryDragDivider::HistoryDragDivider(std::function<void(double)> onDrag, QWidget *parent)
    : QWidget(parent)
    , m_onDrag(std::move(onDrag))
{
    setObjectName(QStringLiteral("focusHistoryDivider"));
    setFixedWidth(kWidth);
    setCursor(Qt::SizeHorCursor);
}

void HistoryDragDivider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ToolkitTheme::color(ToolkitTheme::scheme().outlineVariant), 0.5));
    const double x = width() / 2.0;
    p.drawLine(QPointF(x, 8), QPointF(x, height() - 8));
}

void HistoryDragDivider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Measured on the screen: the strip itself moves as the panel widens.
        m_lastX = event->globalPosition().x();
    }
}

void HistoryDragDivider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_lastX) {
        return;
    }
    const double x = event->globalPosition().x();
    const double dx = x - *m_lastX;
    // Stored anew so that steps are relative: a press at 500 followed by moves to 503 and 501
    // reports 3, then -2.
    m_lastX = x;
    if (dx != 0) {
        m_onDrag(dx);
    }
}

void HistoryDragDivider::mouseReleaseEvent(QMouseEvent *)
{
    m_lastX.reset();
}

} // namespace tarnwick
