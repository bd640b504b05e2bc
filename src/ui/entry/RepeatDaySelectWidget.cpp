/*
 * Paints a grid of day toggles and finds the tapped one by itself, with no child widget per day.
 * circleRect() turns a value into its place, and both paintEvent() and mousePressEvent() go
 * through it, so drawing and tapping agree. A press changes m_selected, asks for a repaint and
 * reports the list. weeks() and months() are the ways to create the widget and set up its values,
 * labels and row length.
 */
#include "ui/entry/RepeatDaySelectWidget.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
constexpr double kMaxRowWidth = 420;
constexpr double kDayGap = 8;
} // namespace

// Values and labels belong together by index, so there must be a label for each value. perRow is a
// divisor and must not be 0.
RepeatDaySelectWidget::RepeatDaySelectWidget(QList<qint64> values, QStringList labels, int perRow,
    QList<qint64> selected, std::function<void(const QList<qint64> &)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_values(std::move(values))
    , m_labels(std::move(labels))
    , m_perRow(perRow)
    , m_selected(std::move(selected))
    , m_onChanged(std::move(onChanged))
{
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

RepeatDaySelectWidget *RepeatDaySelectWidget::weeks(
    QList<qint64> selected, std::function<void(const QList<qint64> &)> onChanged, QWidget *parent)
{
    // Sunday has the value 7 but stands first, so a toggle's place is looked up in m_values and
    // cannot be computed from the value.
    auto *w = new RepeatDaySelectWidget({ 7, 1, 2, 3, 4, 5, 6 },
        { QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
            QStringLiteral("五"), QStringLiteral("六") },
        7, std::move(selected), std::move(onChanged), parent);
    w->setObjectName(QStringLiteral("weekSelect"));
    return w;
}

RepeatDaySelectWidget *RepeatDaySelectWidget::months(
    QList<qint64> selected, std::function<void(const QList<qint64> &)> onChanged, QWidget *parent)
{
    QList<qint64> values;
    QStringList labels;
    for (int d = 1; d <= 32; ++d) {
        values << d;
        labels << (d == 32 ? kLastDayLabel : QString::number(d));
    }
    auto *w = new RepeatDaySelectWidget(values, labels, 10, std::move(selected), std::move(onChanged), parent);
    w->setObjectName(QStringLiteral("monthSelect"));
    return w;
}

double RepeatDaySelectWidget::cell() const
{
    return std::min<double>(width(), kMaxRowWidth) / m_perRow;
}

int RepeatDaySelectWidget::heightForWidth(int width) const
{
    // Rounds up to whole rows: 32 month days at 10 per row give 41 / 10 = 4 rows, and 7 weekdays
    // at 7 per row give 13 / 7 = 1.
    const int rows = int((m_values.size() + m_perRow - 1) / m_perRow);
    // Uses the same width cap as cell(); if the two differed, rows would be cut off or leave a
    // gap. At 420 pixels the month grid is 42 * 4 = 168 high.
    return int(std::ceil(std::min<double>(width, kMaxRowWidth) / m_perRow * rows));
}

QSize RepeatDaySelectWidget::sizeHint() const
{
    return QSize(int(kMaxRowWidth), heightForWidth(int(kMaxRowWidth)));
}

QRectF RepeatDaySelectWidget::circleRect(qint64 value) const
{
    const int i = int(m_values.indexOf(value));
    // An unknown value gets an empty rectangle, which contains no point.
    if (i < 0) {
        return {};
    }
    const double c = cell();
    // Centres the grid once the widget is wider than the cap. In a month grid 600 wide a cell is
    // 42 and left is 90; day 15 has index 14, so column 4 of row 1, and its box starts at 258, 42.
    const double left = (width() - c * m_perRow) / 2;
    const QRectF box(left + (i % m_perRow) * c, (i / m_perRow) * c, c, c);
    // Half the gap on each side leaves 8 pixels between neighbouring circles.
    return box.adjusted(kDayGap / 2, kDayGap / 2, -kDayGap / 2, -kDayGap / 2);
}

void RepeatDaySelectWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = TT::font(TT::data().bodySmall);
    p.setFont(font);
    for (int i = 0; i < m_values.size(); ++i) {
        const QRectF r = circleRect(m_values[i]);
        const bool on = m_selected.contains(m_values[i]);
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(TT::color(TT::scheme().primary));
        } else {
            p.setPen(QPen(TT::color(TT::scheme().outline, 0.6), 1));
            p.setBrush(Qt::NoBrush);
        }
        p.drawEllipse(r);
        // Replaces the outline pen for the label; paintLastDayMark() takes its colour from this
        // pen too.
        p.setPen(on ? TT::color(TT::scheme().onPrimary) : TT::color(TT::data().paint.text));
        if (m_labels[i] == kLastDayLabel) {
            paintLastDayMark(p, r);
        } else {
            p.drawText(r, Qt::AlignCenter, m_labels[i]);
        }
    }
}

void RepeatDaySelectWidget::paintLastDayMark(QPainter &p, const QRectF &circle)
{
    // The "END" sign with its arrow, drawn from glyphs every font has: few desktops carry an
    // emoji font, and without one the sign shows as an empty box.
    p.save();
    QFont font = p.font();
    // A circle 34 high gives int(7.48) = 7 pixels; 6 is the lower limit.
    font.setPixelSize(std::max(6, int(circle.height() * 0.22)));
    font.setBold(true);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double lineHeight = fm.height() * 0.85;
    // The word starts at the middle of the circle and fills the space below, leaving the upper
    // half to the arrow.
    const QRectF text(circle.left(), circle.center().y(), circle.width(), lineHeight);
    p.drawText(text, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("END"));
    const double w = fm.horizontalAdvance(QStringLiteral("END")) * 0.8;
    const double y = circle.center().y() - lineHeight * 0.35;
    // The tip is the left end of the shaft, so the arrow points left.
    const QPointF tip(circle.center().x() - w / 2, y);
    QPen pen(p.pen().color(), std::max(1.0, font.pixelSize() / 6.0));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(tip, QPointF(circle.center().x() + w / 2, y));
    p.drawLine(tip, tip + QPointF(lineHeight * 0.3, -lineHeight * 0.3));
    p.drawLine(tip, tip + QPointF(lineHeight * 0.3, lineHeight * 0.3));
    // Brings back the label font, which paintEvent() sets only once before its loop.
    p.restore();
}

void RepeatDaySelectWidget::mousePressEvent(QMouseEvent *event)
{
    for (qint64 v : m_values) {
        // Tests the square around the circle, so its corners count as well, while a press in the
        // gaps does nothing.
        if (circleRect(v).contains(event->position())) {
            // removeAll() returns how many entries it removed; 0 means the day was not selected.
            // The list keeps the order of tapping: 1, 3 becomes 1, 3, 2 after a tap on 2.
            if (m_selected.removeAll(v) == 0) {
                m_selected.append(v);
            }
            update();
            if (m_onChanged) {
                m_onChanged(m_selected);
            }
            return;
        }
    }
}

} // namespace tarnwick
