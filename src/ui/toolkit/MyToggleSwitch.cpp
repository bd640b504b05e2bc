/*
 * Keeps values and labels as parallel lists, where one index names the segment, its text and its
 * value. A press only reports the value of the segment under it; setCurrent then changes the index
 * and runs the animation, which moves a fractional position from the old index to the new one. The
 * highlight and the label colours are both worked out from that position, so they move together.
 */
#include "ui/toolkit/MyToggleSwitch.h"

#include "core/toolkit/ListGeometry.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// Blends each channel, alpha included, from a at t = 0 to b at t = 1; t outside that range is held
// at its ends.
QColor mix(const QColor &a, const QColor &b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
        static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
        static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
        static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
} // namespace

MyToggleSwitch::MyToggleSwitch(MyToggleSwitchSize size, const QVariant &current, const QVariantList &values,
    const QStringList &labels, std::function<void(const QVariant &)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_values(values)
    , m_labels(labels)
    , m_onChanged(std::move(onChanged))
    , m_segment(ListGeometry::segmentWidth(labels))
    , m_slide(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    // A current value that is not in the list selects the first segment. The position is set
    // directly, so nothing slides on creation.
    m_index = std::max(0, static_cast<int>(values.indexOf(current)));
    m_position = m_index;
    m_slide->setDuration(250);
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_position = v.toDouble();
        update();
    });
    setFixedSize(sizeHint());
}

QSize MyToggleSwitch::sizeHint() const
{
    return QSize(qRound(m_segment * m_labels.size()), m_size == MyToggleSwitchSize::large ? 32 : 28);
}

QVariant MyToggleSwitch::current() const
{
    // With no values at all this gives an invalid QVariant.
    return m_values.value(m_index);
}

void MyToggleSwitch::setCurrent(const QVariant &value)
{
    const int index = static_cast<int>(m_values.indexOf(value));
    // An unknown value leaves the choice as it is, and setting the same value again does not
    // restart the slide.
    if (index < 0 || index == m_index) {
        return;
    }
    m_index = index;
    m_slide->stop();
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(double(index));
    m_slide->start();
}

QRectF MyToggleSwitch::highlightRect() const
{
    // Halfway between the first two segments, with segments 80 wide, the position is 0.5 and the
    // highlight starts at 40.
    return QRectF(m_position * m_segment, 0, m_segment, height());
}

void MyToggleSwitch::paintEvent(QPaintEvent *)
{
    const ColorScheme &s = TT::scheme();
    // The track colour and its text colour each fall back to the primary pair on their own when
    // the scheme's container colour is unset.
    const QColor track = TT::color(s.primaryContainer ? s.primaryContainer : s.primary);
    const QColor onTrack = TT::color(s.onPrimaryContainer ? s.onPrimaryContainer : s.onPrimary);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath all;
    all.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.fillPath(all, track);
    // The highlight sits inset in the track by its 2-wide outline in the track's colour.
    const QRectF h = highlightRect().adjusted(2, 2, -2, -2);
    QPainterPath highlight;
    highlight.addRoundedRect(h, h.height() / 2, h.height() / 2);
    p.fillPath(highlight, TT::color(s.primary));
    const TextStyle &style
        = m_size == MyToggleSwitchSize::large ? TT::data().titleSmall : TT::data().labelLarge;
    p.setFont(TT::font(style));
    for (int i = 0; i < m_labels.size(); ++i) {
        // 1 under the highlight, falling to 0 one segment away: at position 0.25 the first label
        // is 0.75 towards the highlight's text colour, the second 0.25 and the third 0.
        const double near = 1 - std::min(1.0, std::abs(m_position - i));
        p.setPen(mix(onTrack, TT::color(s.onPrimary), near));
        p.drawText(QRectF(i * m_segment + 8, 0, m_segment - 16, height()), Qt::AlignCenter, m_labels[i]);
    }
}

void MyToggleSwitch::mousePressEvent(QMouseEvent *event)
{
    // With segments 80 wide, a press at 170 gives 2.125, so index 2. The segment already chosen is
    // reported too.
    const int index = static_cast<int>(event->position().x() / m_segment);
    if (index >= 0 && index < m_values.size() && m_onChanged) {
        m_onChanged(m_values[index]);
    }
}

} // namespace tarnwick
