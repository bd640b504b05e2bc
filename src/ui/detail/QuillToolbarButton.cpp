/*
 * A click runs the action handed to the constructor, and painting picks the fill and ink from an
 * active and a hover flag, with active taking precedence. The active flag is a cached answer: once
 * the state behind the rule changes, the owner has to call refreshActive(), while hover follows
 * the mouse by itself. A button held down gets the hover fill.
 */
#include "ui/detail/QuillToolbarButton.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QPainter>

namespace tarnwick {

QuillToolbarButton::QuillToolbarButton(
    const QString &glyph, const QString &tooltip, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) {
            action();
        }
    });
}

QuillToolbarButton::QuillToolbarButton(
    const QColor &swatch, const QString &tooltip, std::function<void()> action, QWidget *parent)
    : QuillToolbarButton(QString(), tooltip, std::move(action), parent)
{
    m_swatch = swatch;
}

void QuillToolbarButton::refreshActive()
{
    // Without a rule the button counts as inactive. It repaints only when the answer flips,
    // because the owner may ask on every caret move.
    const bool active = m_rule ? m_rule() : false;
    if (active != m_active) {
        m_active = active;
        update();
    }
}

void QuillToolbarButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void QuillToolbarButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void QuillToolbarButton::paintEvent(QPaintEvent *)
{
    using TT = ToolkitTheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred vertically but fixed at the left edge: a height of 44 puts the top at 6.5.
    const QRectF circle(0.5, (height() - 32) / 2.0 + 0.5, 31, 31);
    const QColor accent = TT::color(TT::data().paint.accentText);
    if (m_active) {
        p.setPen(Qt::NoPen);
        p.setBrush(TT::color(TT::scheme().primary, 0.15));
        p.drawEllipse(circle);
    } else if (m_hover || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(TT::color(TT::scheme().onSurface, 0.08));
        p.drawEllipse(circle);
    }
    if (m_swatch) {
        p.setPen(QPen(TT::color(TT::scheme().outlineVariant), 1));
        p.setBrush(*m_swatch);
        p.drawEllipse(circle.center(), 9, 9);
        if (m_active) {
            p.setPen(QPen(accent, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle.center(), 13, 13);
        }
        return;
    }
    const QColor ink = m_active ? accent : TT::color(TT::scheme().onSurface, 0.7);
    QFont f = font();
    // The size counts UTF-16 units, so "H1" still gets 15 pixels and a three-unit glyph gets 11.
    f.setPixelSize(m_glyph.size() > 2 ? 11 : 15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(circle, Qt::AlignCenter, m_glyph);
}

} // namespace tarnwick
