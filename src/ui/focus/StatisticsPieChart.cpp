/*
 * Draws a ring chart from the ranked items marked for the pie and places title badges round it.
 * setItems fills the series and m_shown in step, so an index means the same section in both, which
 * the theme, geometry and badge code rely on. holeRadius derives the centre space from the window
 * width and the plot area, applyGeometry turns it into the series' relative sizes, and
 * drawForeground paints the badges or an empty ring from the same radii.
 */
#include "ui/focus/StatisticsPieChart.h"

#include "ui/shell/Responsive.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QChart>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

// Space kept between a badge and the ring, and between two badges on one side.
constexpr double kBadgeRingGap = 4;
constexpr double kBadgeSpacing = 3;

// How far the nearest point of `box` lies from `centre`.
double distanceToBox(QPointF centre, const QRectF &box)
{
    // On each axis the distance is 0 while the centre lies within the box's span, so a centre
    // inside the box gives 0. A box 30 to the right and 40 below gives hypot(30, 40) = 50.
    const double dx = std::max({ box.left() - centre.x(), centre.x() - box.right(), 0.0 });
    const double dy = std::max({ box.top() - centre.y(), centre.y() - box.bottom(), 0.0 });
    return std::hypot(dx, dy);
}

} // namespace

StatisticsPieChart::StatisticsPieChart(QWidget *parent)
    : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(150);
    chart->setAnimationEasingCurve(QEasingCurve::Linear);
    m_series = new QPieSeries;
    // The chart owns the series from here on, so m_series is a plain pointer that must not be
    // deleted here.
    chart->addSeries(m_series);
    setChart(chart);
    // The plot area can change after a resize has been handled, so the sizes measured from it are
    // worked out again each time it does.
    connect(chart, &QChart::plotAreaChanged, this, [this] { applyGeometry(); });
    ToolkitTheme::follow(this, [this] { applyTheme(); });
}

void StatisticsPieChart::setItems(const QList<StatisticsChartModel::RankedItem> &items)
{
    // Clearing the series deletes its slices, so m_shown is emptied with it to keep the two lists
    // matched by index.
    m_series->clear();
    m_shown.clear();
    for (const auto &item : items) {
        if (!item.inPie) {
            continue;
        }
        m_shown.append(item);
        auto *slice = new QPieSlice(item.pieTitle, double(item.focusLength));
        slice->setColor(QColor::fromRgba(item.color));
        slice->setBorderColor(QColor::fromRgba(item.color));
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        // Provisional: applyGeometry hides the label again when the section's arc is too short for
        // it.
        slice->setLabelVisible(!item.pieTitle.isEmpty());
        m_series->append(slice);
    }
    applyTheme();
    applyGeometry();
    viewport()->update();
}

void StatisticsPieChart::setWindowWidth(double width)
{
    m_windowWidth = width;
    applyGeometry();
}

double StatisticsPieChart::centreRadius(double windowWidth, double boxHeight)
{
    // The badges sit 1.8 ring widths out from the centre space and must stay inside the box.
    const double fits = std::max(0.0, boxHeight / 2 - kRing * kBadgeOffset - kBadgeSize.height() / 2 - 2);
    if (Responsive::isMediumWidth(windowWidth)) {
        return std::min(windowWidth / 10, fits);
    }
    if (Responsive::isLargeWidth(windowWidth)) {
        return std::min(windowWidth / 16, fits);
    }
    return fits;
}

double StatisticsPieChart::holeRadius() const
{
    return centreRadius(m_windowWidth, chart()->plotArea().height());
}

double StatisticsPieChart::ringRadius() const
{
    const QRectF area = chart()->plotArea();
    // Capped at half the shorter side just as in applyGeometry, so badges are kept clear of the
    // ring as it is really drawn.
    return std::min(holeRadius() + kRing, std::min(area.width(), area.height()) / 2);
}

// Works in two passes: each badge first gets a wanted centre along its section's direction, then
// each side is sorted by height and stacked. If a side does not fit, one badge is dropped and the
// rest start again from their wanted places. A dropped badge's rect is never assigned and so stays
// empty.
QList<QRectF> StatisticsPieChart::placeBadges(const QRectF &bounds, QPointF centre, double ringRadius,
    double distance, const QList<double> &angles, const QList<double> &values)
{
    const double w = kBadgeSize.width();
    const double h = kBadgeSize.height();
    const double clear = ringRadius + kBadgeRingGap;
    // Inside by a pixel, so the border's half pixel stays in too.
    const QRectF room = bounds.adjusted(1, 1, -1, -1);
    QList<QRectF> placed(angles.size());
    QList<QPointF> wanted(angles.size());
    QList<int> sides[2];
    for (int i = 0; i < angles.size(); ++i) {
        const double a = angles[i] * M_PI / 180.0;
        // Screen y grows downwards, hence the negated cosine: 90 degrees gives (1, 0), to the
        // right, and 180 gives (0, 1), straight down.
        const QPointF along(std::sin(a), -std::cos(a));
        const auto boxAt = [&](double t) {
            QRectF box(QPointF(0, 0), kBadgeSize);
            box.moveCenter(centre + t * along);
            return box;
        };
        // The nearest point of a box moved out along a ray only moves away from the centre.
        double lo = 0;
        // At this upper bound the box is surely clear, as its half diagonal is about 41 and w + h
        // is 100; at 0 the centre lies inside it. The search halves the span down to 0.25, and hi
        // stays on the clear side throughout.
        double hi = clear + w + h;
        while (hi - lo > 0.25) {
            const double mid = (lo + hi) / 2;
            (distanceToBox(centre, boxAt(mid)) >= clear ? hi : lo) = mid;
        }
        // With a hole of radius r, distance is r + 72. Straight up, a badge clears the ring at
        // about r + 54, so distance decides; straight to the side it needs about r + 84, because
        // half its width points inwards, so hi decides.
        wanted[i] = boxAt(std::max(distance, hi)).center();
        // The tolerance keeps a direction at the very top or bottom on the right when rounding
        // leaves its sine just below 0, as it does at 360 degrees.
        sides[along.x() >= -1e-9 ? 0 : 1].append(i);
    }
    for (int side = 0; side < 2; ++side) {
        QList<int> group = sides[side];
        while (!group.isEmpty()) {
            std::sort(
                group.begin(), group.end(), [&](int a, int b) { return wanted[a].y() < wanted[b].y(); });
            // Stacked downwards where they would overlap, then upwards from the bottom edge.
            QList<double> ys;
            for (int k = 0; k < group.size(); ++k) {
                const double floor = k == 0 ? room.top() + h / 2 : ys[k - 1] + h + kBadgeSpacing;
                // Badges wanted at heights 50 and 60 become 50 and 73, one height of 20 and the
                // gap of 3 apart.
                ys.append(std::max(wanted[group[k]].y(), floor));
            }
            for (int k = int(group.size()) - 1; k >= 0; --k) {
                const double ceiling
                    = k == group.size() - 1 ? room.bottom() - h / 2 : ys[k + 1] - h - kBadgeSpacing;
                // Continuing with 50 and 73, a lowest allowed centre of 65 moves the second to 65
                // and the first to 65 - 23 = 42.
                ys[k] = std::min(ys[k], ceiling);
            }
            // The upward pass has already settled the bottom edge and the gaps, so the topmost
            // badge is the one that can still stick out vertically.
            bool fits = ys.first() >= room.top() + h / 2 - 1e-9;
            QList<QRectF> boxes;
            for (int k = 0; k < group.size() && fits; ++k) {
                // Beside the ring as far out as its curve needs at this height, and never across
                // the vertical through the centre, where the other side's badges are.
                const double dy = std::max(0.0, std::abs(ys[k] - centre.y()) - h / 2);
                // Half the circle's width at the badge edge nearest the centre's height: with
                // clear at 60 and that edge 36 away, sqrt(3600 - 1296) = 48. Above or below the
                // circle the minimum of 1.5 on each side still leaves 3 pixels between left and
                // right badges.
                const double dx
                    = std::max(kBadgeSpacing / 2, dy >= clear ? 0.0 : std::sqrt(clear * clear - dy * dy));
                double near = 0;
                double far = 0;
                double left = 0;
                if (side == 0) {
                    near = centre.x() + dx;
                    far = room.right() - w;
                    // std::clamp needs a low bound no higher than the high one, so far is raised
                    // to near on a side that is too narrow. The fits test below then rejects the
                    // placement.
                    left = std::clamp(wanted[group[k]].x() - w / 2, near, std::max(near, far));
                } else {
                    near = centre.x() - dx - w;
                    far = room.left();
                    left = std::clamp(wanted[group[k]].x() - w / 2, std::min(near, far), near);
                }
                fits = side == 0 ? near <= far + 1e-9 : far <= near + 1e-9;
                boxes.append(QRectF(QPointF(left, ys[k] - h / 2), kBadgeSize));
            }
            if (fits) {
                for (int k = 0; k < group.size(); ++k) {
                    placed[group[k]] = boxes[k];
                }
                break;
            }
            // No room for every badge of this side: the smallest section's gives way.
            group.erase(std::min_element(
                group.begin(), group.end(), [&](int a, int b) { return values.value(a) < values.value(b); }));
        }
    }
    return placed;
}

QList<QRectF> StatisticsPieChart::badgeRects() const
{
    QList<double> angles;
    QList<double> values;
    const QList<QPieSlice *> slices = m_series->slices();
    for (int i = 0; i < slices.size() && i < m_shown.size(); ++i) {
        // The middle of the section, in the series' degrees, which run clockwise from the top as
        // placeBadges expects.
        angles.append(slices[i]->startAngle() + slices[i]->angleSpan() / 2);
        values.append(double(m_shown[i].focusLength));
    }
    return placeBadges(QRectF(viewport()->rect()), chart()->plotArea().center(), ringRadius(),
        holeRadius() + kRing * kBadgeOffset, angles, values);
}

void StatisticsPieChart::applyGeometry()
{
    const QRectF area = chart()->plotArea();
    const double side = std::min(area.width(), area.height());
    // Without a plot area the divisions by side below have no meaning; plotAreaChanged calls again
    // once there is one.
    if (side <= 0) {
        return;
    }
    const double hole = holeRadius();
    const double outer = std::min(hole + kRing, side / 2);
    // Sizes are fractions of the shorter side: with side 200 and hole 16, outer is 56, the pie
    // size 112 / 200 = 0.56 and the hole size 0.16.
    m_series->setPieSize(std::clamp(2 * outer / side, 0.0, 1.0));
    // Set after the pie size, which is its upper limit.
    m_series->setHoleSize(std::clamp(2 * hole / side, 0.0, m_series->pieSize()));
    // A duration is drawn only where its section is wide enough to hold it; a cut one reads
    // as another figure.
    qint64 total = 0;
    for (const auto &item : m_shown) {
        total += item.focusLength;
    }
    const QList<QPieSlice *> slices = m_series->slices();
    const QFontMetrics metrics(ToolkitTheme::font(TextStyle { 12, 700 }));
    for (int i = 0; i < slices.size() && i < m_shown.size() && total > 0; ++i) {
        // Length of the section along the middle of the ring. With hole 16 that circle has radius
        // 36 and is about 226 long, so a quarter section gets about 56 and holds a label up to 52
        // wide.
        const double arc = (hole + kRing / 2) * 2 * M_PI * double(m_shown[i].focusLength) / double(total);
        slices[i]->setLabelVisible(
            !m_shown[i].pieTitle.isEmpty() && arc >= metrics.horizontalAdvance(m_shown[i].pieTitle) + 4);
    }
}

void StatisticsPieChart::applyTheme()
{
    QFont font = ToolkitTheme::font(TextStyle { 12, 700 });
    const QList<QPieSlice *> slices = m_series->slices();
    for (int i = 0; i < slices.size() && i < m_shown.size(); ++i) {
        slices[i]->setLabelColor(QColor::fromRgba(StatisticsChartModel::sectionLabelColor(m_shown[i].color)));
        slices[i]->setLabelFont(font);
    }
    // The badges and the empty ring are painted by hand in drawForeground, so they need this
    // repaint to pick up a new theme.
    viewport()->update();
}

void StatisticsPieChart::resizeEvent(QResizeEvent *event)
{
    // The base class resizes the chart, so it has to run before the plot area is measured.
    QChartView::resizeEvent(event);
    applyGeometry();
}

void StatisticsPieChart::drawForeground(QPainter *painter, const QRectF &rect)
{
    QChartView::drawForeground(painter, rect);
    const ThemeData &theme = ToolkitTheme::data();
    const QPointF centre = chart()->plotArea().center();
    const double hole = holeRadius();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_shown.isEmpty()) {
        // Nothing to divide: an empty ring where the pie would be.
        QPen pen(ToolkitTheme::color(theme.paint.text, 0.1), kRing);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // A pen 40 wide centred on this radius covers exactly the span from hole to hole + 40.
        const double r = hole + kRing / 2;
        painter->drawEllipse(centre, r, r);
        painter->restore();
        return;
    }
    QFont font = ToolkitTheme::font(TextStyle { 10, 400 });
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const QList<QRectF> badges = badgeRects();
    for (int i = 0; i < badges.size() && i < m_shown.size(); ++i) {
        const QRectF &box = badges[i];
        // An empty rect marks a badge that placeBadges had to drop.
        if (box.isEmpty()) {
            continue;
        }
        painter->setPen(QPen(ToolkitTheme::color(theme.paint.text, 0.3), 0.5));
        painter->setBrush(ToolkitTheme::color(theme.scheme.surfaceContainerLow, 0.3));
        painter->drawRoundedRect(box, 2, 2);
        painter->setPen(ToolkitTheme::color(theme.paint.text, 0.6));
        // With 4 pixels of padding at each end, 72 of the badge's 80 pixels are left for the
        // title, which is cut with an ellipsis beyond that.
        const QRectF inner = box.adjusted(4, 0, -4, 0);
        painter->drawText(
            inner, Qt::AlignCenter, metrics.elidedText(m_shown[i].title, Qt::ElideRight, int(inner.width())));
    }
    painter->restore();
}

QStringList StatisticsPieChart::sectionTitles() const
{
    QStringList titles;
    for (const auto &item : m_shown) {
        titles.append(item.title);
    }
    return titles;
}

QList<qint64> StatisticsPieChart::sectionValues() const
{
    QList<qint64> values;
    for (const auto &item : m_shown) {
        values.append(item.focusLength);
    }
    return values;
}

} // namespace tarnwick
