/*
 * Draws the round cover of a noise, both as a small widget and through a static paint routine that
 * other widgets can call with their own painter. The setters store the index or angle and ask for
 * a repaint, and paintEvent passes both to that routine, so the two uses look alike.
 */
#include "ui/focus/WhiteNoiseCover.h"

#include "core/focus/WhiteNoise.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace tarnwick {

namespace {

// Two colours per noise, light to deep, in the order of the noise list.
constexpr std::array<std::pair<QRgb, QRgb>, 10> kWhiteNoiseCoverColours { {
    { 0xFF7FB3D5, 0xFF2E86C1 }, // 春雨
    { 0xFF76D7C4, 0xFF148F77 }, // 溪流
    { 0xFF82E0AA, 0xFF1E8449 }, // 森林
    { 0xFFF9E79F, 0xFFD4AC0D }, // 鸟鸣
    { 0xFF5DADE2, 0xFF1B4F72 }, // 大海
    { 0xFFF5B041, 0xFFC0392B }, // 炉火
    { 0xFFD5DBDB, 0xFF7F8C8D }, // 风声
    { 0xFF85929E, 0xFF283747 }, // 雷雨
    { 0xFFBB8FCE, 0xFF5B2C6F }, // 催眠
    { 0xFF5B2C6F, 0xFF0B0B2B }, // 宇宙
} };

} // namespace

WhiteNoiseCover::WhiteNoiseCover(int index, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
{
    setFixedSize(kSize, kSize);
    // Clicks pass through to the widget beneath, so a cover inside a row does not swallow the
    // row's taps.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WhiteNoiseCover::setIndex(int index)
{
    if (index != m_index) {
        m_index = index;
        update();
    }
}

void WhiteNoiseCover::setAngle(double degrees)
{
    m_angle = degrees;
    update();
}

void WhiteNoiseCover::paint(QPainter &p, const QRectF &box, int index, double degrees, double opacity)
{
    // An index outside the colour table is pulled to its nearest end: -1 paints entry 0 and 12
    // paints entry 9. The noise list is read with the same index, so it must be at least as long
    // as the table.
    const int i = std::clamp(index, 0, static_cast<int>(kWhiteNoiseCoverColours.size()) - 1);
    const ColorScheme &scheme = ToolkitTheme::scheme();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);
    // A soft shadow, the frosted fill and the ring.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(box.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    p.setBrush(ToolkitTheme::color(scheme.surface, 0.3));
    p.drawEllipse(box);
    // The picture, turned about its centre.
    const QRectF inner = box.adjusted(1, 1, -1, -1);
    // Moving the origin to the centre and back makes the rotation turn about the centre; the
    // gradient and the character turn with it.
    p.translate(inner.center());
    p.rotate(degrees);
    p.translate(-inner.center());
    QLinearGradient g(inner.topLeft(), inner.bottomRight());
    g.setColorAt(0, QColor::fromRgba(kWhiteNoiseCoverColours[i].first));
    g.setColorAt(1, QColor::fromRgba(kWhiteNoiseCoverColours[i].second));
    p.setBrush(g);
    p.drawEllipse(inner);
    QFont f;
    f.setPixelSize(static_cast<int>(inner.height() * 0.45));
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 230));
    p.drawText(inner, Qt::AlignCenter, WhiteNoise::all().at(i).name.left(1));
    p.restore();
    // The restore above dropped the rotation along with the opacity and antialiasing, so both are
    // set again. The 2 px pen runs along a circle inset by 1 px: in a 32 px box it covers radius
    // 14 to 16, hiding the picture's rim.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ToolkitTheme::color(scheme.surface), 2));
    p.drawEllipse(box.adjusted(1, 1, -1, -1));
    p.restore();
}

void WhiteNoiseCover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(0, 0, kSize, kSize), m_index, m_angle);
}

} // namespace tarnwick
