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
    chart->addSeries(m_series);
    setChart(chart);
    connect(chart, &QChart::plotAreaChanged, this, [this] { applyGeometry(); });
    ToolkitTheme::follow(this, [this] { applyTheme(); });
}

void StatisticsPieChart::setItems(const QList<StatisticsChartModel::RankedItem> &items)
{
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

void StatisticsPieChart::applyGeometry()
{
    const QRectF area = chart()->plotArea();
    const double side = std::min(area.width(), area.height());
    if (side <= 0) {
        return;
    }
    const double hole = holeRadius();
    const double outer = std::min(hole + kRing, side / 2);
    m_series->setPieSize(std::clamp(2 * outer / side, 0.0, 1.0));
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
    viewport()->update();
}

void StatisticsPieChart::resizeEvent(QResizeEvent *event)
{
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
        const double r = hole + kRing / 2;
        painter->drawEllipse(centre, r, r);
        painter->restore();
        return;
    }
    QFont font = ToolkitTheme::font(TextStyle { 10, 400 });
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const QList<QPieSlice *> slices = m_series->slices();
    for (int i = 0; i < slices.size() && i < m_shown.size(); ++i) {
        const double angle = (slices[i]->startAngle() + slices[i]->angleSpan() / 2) * M_PI / 180.0;
        const double distance = hole + kRing * kBadgeOffset;
        const QPointF at(centre.x() + distance * std::sin(angle), centre.y() - distance * std::cos(angle));
        QRectF box(QPointF(0, 0), kBadgeSize);
        box.moveCenter(at);
        painter->setPen(QPen(ToolkitTheme::color(theme.paint.text, 0.3), 0.5));
        painter->setBrush(ToolkitTheme::color(theme.scheme.surfaceContainerLow, 0.3));
        painter->drawRoundedRect(box, 2, 2);
        painter->setPen(ToolkitTheme::color(theme.paint.text, 0.6));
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
