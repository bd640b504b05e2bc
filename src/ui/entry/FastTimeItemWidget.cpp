/*
 * Paints a tappable button by hand: hover or press background, picture, small text, then label, in
 * that order so that later parts lie on top. Everything is placed relative to one 32 by 32 square
 * centred at the top of the widget, so moving that square moves the picture and both texts. Clicks
 * go to the callback given at construction, and colours and fonts are read from the theme at each
 * paint.
 */
#include "ui/entry/FastTimeItemWidget.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
}

FastTimeItemWidget::FastTimeItemWidget(
    Picture picture, const QString &smallText, const QString &label, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
    , m_picture(picture)
    , m_smallText(smallText)
    , m_label(label)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(label);
    // The lambda holds its own copy of the callback, which may be empty; a click then does
    // nothing.
    connect(this, &QAbstractButton::clicked, this, [onTap] {
        if (onTap) {
            onTap();
        }
    });
}

void FastTimeItemWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = TT::color(TT::data().paint.accentText);
    // At the hinted width of 56 the square spans 12 to 44 across and 2 to 34 down.
    const QRectF icon((width() - 32) / 2.0, 2, 32, 32);
    if (underMouse() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(TT::color(TT::scheme().onSurface, isDown() ? 0.12 : 0.06));
        p.drawRoundedRect(rect(), 8, 8);
    }
    switch (m_picture) {
    case Picture::calendar: {
        // A calendar leaf: outline, header band and two rings; the small text sits in its body.
        const QRectF leaf = icon.adjusted(4, 6, -4, -3);
        p.setPen(QPen(accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(leaf, 4, 4);
        p.fillRect(QRectF(leaf.left(), leaf.top(), leaf.width(), 6), accent);
        p.setPen(QPen(accent, 2.4, Qt::SolidLine, Qt::RoundCap));
        // The leaf starts 6 below the square's top, so each ring runs from 3 above the leaf's edge
        // to 3 below it.
        p.drawLine(QPointF(leaf.left() + 7, icon.top() + 3), QPointF(leaf.left() + 7, leaf.top() + 3));
        p.drawLine(QPointF(leaf.right() - 7, icon.top() + 3), QPointF(leaf.right() - 7, leaf.top() + 3));
        break;
    }
    case Picture::night: {
        // A crescent moon.
        QPainterPath moon;
        const QRectF disc = icon.adjusted(5, 5, -5, -5);
        moon.addEllipse(disc);
        QPainterPath bite;
        // Subtracting the same disc moved right and up leaves the crescent at the lower left.
        bite.addEllipse(disc.translated(7, -5));
        p.fillPath(moon.subtracted(bite), accent);
        break;
    }
    case Picture::sun: {
        const QPointF c = icon.center();
        p.setPen(QPen(accent, 2.2, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 8; ++i) {
            // Save and restore undo the translation and rotation, so each ray turns from the
            // unrotated state by its own multiple of 45 degrees.
            p.save();
            p.translate(c);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, -10), QPointF(0, -14));
            p.restore();
        }
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(c, 6.5, 6.5);
        break;
    }
    }
    if (!m_smallText.isEmpty()) {
        QFont small = TT::font(TT::data().labelMedium);
        small.setPixelSize(11);
        small.setBold(true);
        p.setFont(small);
        p.setPen(accent);
        // The text box is 16 high and ends 3 above the square's bottom, level with the bottom of
        // the calendar leaf, below its header band.
        p.drawText(QRectF(icon.left(), icon.top() + 13, icon.width(), icon.height() - 16), Qt::AlignCenter,
            m_smallText);
    }
    p.setFont(TT::font(TT::data().bodySmall));
    p.setPen(TT::color(TT::data().paint.text));
    // The label takes what is left under the picture: at the hinted height of 60 it starts at 38
    // and has 22.
    p.drawText(QRectF(0, icon.bottom() + 4, width(), height() - icon.bottom() - 4), Qt::AlignHCenter | Qt::AlignTop,
        m_label);
}

} // namespace tarnwick
