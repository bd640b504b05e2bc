/*
 * Paints a gradient card with the application's name and a line of text, in one of two shapes
 * chosen at construction. cardRect works out the card from the widget's present size, and
 * paintEvent draws everything inside it, so a resize needs no stored geometry. The square shape
 * leaves the area around the card unpainted.
 */
#include "ui/account/LoginPromotionPicture.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace tarnwick {

LoginPromotionPicture::LoginPromotionPicture(Shape shape, QWidget *parent)
    : QWidget(parent)
    , m_shape(shape)
{
    setObjectName(shape == Shape::side ? QStringLiteral("LeftLoginPage") : QStringLiteral("loginPromotionSquare"));
    if (shape == Shape::square) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    ToolkitTheme::follow(this, [this] { update(); });
}

QSize LoginPromotionPicture::sizeHint() const
{
    return m_shape == Shape::square ? QSize(kMaxSquare, kMaxSquare) : QSize(400, 400);
}

QRectF LoginPromotionPicture::cardRect() const
{
    if (m_shape == Shape::side) {
        return QRectF(rect()).adjusted(32, 32, -32, -32);
    }
    // The largest square that fits, centred: in 600 × 300 the side is 300 and the card starts at x
    // = 150, y = 0.
    const double side = std::min({ static_cast<double>(width()), static_cast<double>(height()),
        static_cast<double>(kMaxSquare) });
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

void LoginPromotionPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto &s = ToolkitTheme::scheme();
    if (m_shape == Shape::side) {
        p.fillRect(rect(), ToolkitTheme::color(s.surfaceContainerLow));
    }
    const QRectF card = cardRect();
    // In the side shape the margins take 64 off each dimension, so a widget 50 wide gives a card
    // of -14, which must not be drawn.
    if (card.width() < 1 || card.height() < 1) {
        return;
    }
    QLinearGradient fill(card.topLeft(), card.bottomRight());
    fill.setColorAt(0, ToolkitTheme::color(s.primaryContainer));
    fill.setColorAt(1, ToolkitTheme::color(s.tertiaryContainer));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(card, 24, 24);
    p.setPen(ToolkitTheme::color(s.onPrimaryContainer));
    const double inset = std::min(40.0, card.width() / 10);
    const QRectF text = card.adjusted(inset, inset, -inset, -inset);
    p.setFont(ToolkitTheme::font(ToolkitTheme::data().displaySmall, 700));
    // The trailing newline adds an empty line under the name, which lifts it from the bottom edge;
    // the text drawn next stands in that room.
    p.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, QStringLiteral("Tarnwick\n"));
    p.setFont(ToolkitTheme::font(ToolkitTheme::data().titleMedium));
    p.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, QStringLiteral("待办、小记与日程，一处记下"));
}

} // namespace tarnwick
