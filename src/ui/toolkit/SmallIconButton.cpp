/*
 * Paints a round button in layers, with the fill first, then a hover or press tint, then the icon,
 * and asks for the fill colour on every paint so that it can change without a setter.
 */
#include "ui/toolkit/SmallIconButton.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QPainter>

namespace tarnwick {

SmallIconButton::SmallIconButton(const QIcon &icon, std::function<QColor()> fill, std::function<void()> onTap,
    int diameter, QWidget *parent)
    : QAbstractButton(parent)
    , m_fill(std::move(fill))
    , m_diameter(diameter)
{
    setIcon(icon);
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves, which the hover tint depends on.
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [onTap] {
        if (onTap) {
            onTap();
        }
    });
}

void SmallIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill ? m_fill() : Qt::transparent);
    p.drawEllipse(QRectF(rect()));
    if (isDown() || underMouse()) {
        p.setBrush(ToolkitTheme::color(ToolkitTheme::scheme().onSurface, isDown() ? 0.12 : 0.06));
        p.drawEllipse(QRectF(rect()));
    }
    // The icon takes at most 0.7 of the diameter: at 32, an icon size of 24 is cut to 22 and
    // centred with 5 pixels around it.
    const QSize is = iconSize().boundedTo(size() * 0.7);
    icon().paint(
        &p, QRect((width() - is.width()) / 2, (height() - is.height()) / 2, is.width(), is.height()));
}

} // namespace tarnwick
