/*
 * Measures and paints a button without child widgets. The constructor leaves label and press
 * handling to QAbstractButton and turns its clicked signal into the callback, while sizeHint and
 * paintEvent rely on the same vertical measures and must change together.
 */
#include "ui/detail/ComplexButtonWidget.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QPainter>

namespace tarnwick {

ComplexButtonWidget::ComplexButtonWidget(const QString &label, const QString &glyph, std::function<void()> onTap,
    std::function<QColor()> color, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_color(std::move(color))
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        // An empty callback leaves a button that still shows presses but does nothing.
        if (onTap) {
            onTap();
        }
    });
}

QSize ComplexButtonWidget::sizeHint() const
{
    const QFontMetrics fm(ToolkitTheme::font(ToolkitTheme::data().labelLarge));
    // With a font 16 high the height is 22 + 4 + 16 + 16 = 58.
    return QSize(std::max(64, fm.horizontalAdvance(text()) + 32), 22 + 4 + fm.height() + 16);
}

void ComplexButtonWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color();
    QColor fill = color;
    fill.setAlphaF(isDown() ? 0.2f : 0.1f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    p.setPen(color);
    QFont glyphFont = font();
    glyphFont.setPixelSize(18);
    glyphFont.setBold(true);
    p.setFont(glyphFont);
    p.drawText(QRect(0, 8, width(), 22), Qt::AlignCenter, m_glyph);
    p.setFont(ToolkitTheme::font(ToolkitTheme::data().labelLarge));
    // At height 58 the label gets 58 - 34 - 8 = 16, one line.
    p.drawText(QRect(0, 8 + 22 + 4, width(), height() - 34 - 8), Qt::AlignHCenter | Qt::AlignTop, text());
}

} // namespace tarnwick
