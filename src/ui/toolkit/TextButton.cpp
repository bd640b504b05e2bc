/*
 * Draws a text button, a thin divider line and a row button, reading theme colours again at each
 * paint. TextButton measures its label with the theme font and padding that it also paints with,
 * so size and drawing agree. Both buttons leave click and key handling to QAbstractButton and add
 * a tint for hover, press and focus.
 */
#include "ui/toolkit/TextButton.h"

#include "core/shell/Hct.h"
#include "core/shell/PaintColors.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace tarnwick {

TextButton::TextButton(
    const QString &text, Color color, const TextStyle ThemeData::*style, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(std::move(color))
    , m_style(style)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void TextButton::setColor(Color color)
{
    m_color = std::move(color);
    update();
}

void TextButton::setPadding(const QMargins &padding)
{
    m_padding = padding;
    // Padding is part of sizeHint(), so the layout has to measure again, whereas colour, alignment
    // and radius need just a repaint.
    updateGeometry();
}

void TextButton::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void TextButton::setRadius(double radius)
{
    m_radius = radius;
    update();
}

QFont TextButton::currentFont() const
{
    return ToolkitTheme::font(ToolkitTheme::data().*m_style);
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics fm(currentFont());
    return QSize(widthFor(text()), fm.size(Qt::TextSingleLine, text()).height() + m_padding.top() + m_padding.bottom());
}

int TextButton::widthFor(const QString &text) const
{
    const QFontMetrics fm(currentFont());
    // With the default padding a label 40 px wide gives 40 + 12 + 12 + 1 = 65; the last pixel is
    // slack on top of the measured text.
    return fm.size(Qt::TextSingleLine, text).width() + m_padding.left() + m_padding.right() + 1;
}

void TextButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TextButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An empty colour function is allowed and falls back to the theme's onSurface.
    const QColor fg = m_color ? m_color() : ToolkitTheme::color(ToolkitTheme::scheme().onSurface);
    if (isDown() || m_hover || hasFocus()) {
        QColor tint = fg;
        tint.setAlphaF(isDown() ? 0.16f : 0.08f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.fillPath(shape, tint);
    }
    p.setFont(currentFont());
    // A disabled button drops its own colour for onSurface at 38% opacity.
    p.setPen(isEnabled() ? fg : ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.38));
    p.drawText(rect().marginsRemoved(m_padding), static_cast<int>(m_alignment) | Qt::TextSingleLine, text());
}

Divider::Divider(QWidget *parent, Qt::Orientation orientation)
    : QWidget(parent)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

QColor Divider::textInk()
{
    const ColorScheme &s = ToolkitTheme::scheme();
    const Hct line = Hct::fromArgb(s.outlineVariant);
    // Hue and chroma come from the divider colour and the tone is what gets adjusted for contrast;
    // the OR forces the surface's alpha byte to opaque.
    return ToolkitTheme::color(PaintColors::toneWithContrast(
        line.hue(), line.chroma(), line.tone(), { s.surface | 0xFF000000u }, PaintColors::kIconContrast));
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), ToolkitTheme::color(ToolkitTheme::scheme().outlineVariant));
}

} // namespace tarnwick

namespace tarnwick {

RowButton::RowButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // WA_Hover makes Qt repaint on enter and leave, which paintEvent() relies on because it polls
    // underMouse().
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RowButton::sizeHint() const
{
    // Without a layout the row asks for 40 px of height; with one, its content decides.
    return layout() ? layout()->sizeHint() : QSize(0, 40);
}

void RowButton::paintEvent(QPaintEvent *)
{
    if (!(isDown() || underMouse() || hasFocus())) {
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), ToolkitTheme::color(ToolkitTheme::scheme().onSurface, isDown() ? 0.12 : 0.06));
}

} // namespace tarnwick
