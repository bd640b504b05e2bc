#include "ui/focus/StatisticsBarChart.h"

#include "core/focus/StatisticsChartModel.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

// The value axis has 12 steps between 0 and the upper end, a label and a grid line at each.
constexpr int kStatisticsBarSteps = 12;
// Space between the plot area and the ink of the labels under it.
constexpr double kStatisticsLabelGap = 6;

// The size of the box round `ink` turned by `degrees`.
QSizeF turnedSize(const QRectF &ink, int degrees)
{
    const double a = degrees * M_PI / 180.0;
    const double c = std::abs(std::cos(a));
    const double s = std::abs(std::sin(a));
    return { ink.width() * c + ink.height() * s, ink.width() * s + ink.height() * c };
}

} // namespace

StatisticsBarChart::StatisticsBarChart(Options options, QWidget *parent)
    : QChartView(parent)
    , m_options(std::move(options))
{
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, 4, 4, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(150);
    chart->setAnimationEasingCurve(QEasingCurve::Linear);

    m_set = new QBarSet(QString());
    m_series = new QBarSeries;
    m_series->append(m_set);
    chart->addSeries(m_series);

    m_bottom = new QCategoryAxis;
    m_bottom->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    m_bottom->setRange(-0.5, m_options.count - 0.5);
    m_bottom->setStartValue(-0.5);
    // Category labels must differ from each other; a group without a label gets a different
    // number of zero-width spaces, which draw nothing.
    for (int i = 0; i < m_options.count; ++i) {
        QString label = m_options.bottomLabel ? m_options.bottomLabel(m_options.first + i) : QString();
        if (label.isEmpty()) {
            label = QString(i + 1, QChar(0x200B));
        }
        m_bottom->append(label, i + 0.5);
    }
    m_bottom->setGridLineVisible(false);
    m_bottom->setLineVisible(false);
    // drawForeground paints these labels; the axis keeps only the groups' positions.
    m_bottom->setLabelsVisible(false);
    chart->addAxis(m_bottom, Qt::AlignBottom);
    m_series->attachAxis(m_bottom);

    m_left = new QCategoryAxis;
    m_left->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_left->setLineVisible(false);
    // drawForeground paints these labels too: Qt Charts hid the one at 0, half below the plot.
    m_left->setLabelsVisible(false);
    chart->addAxis(m_left, Qt::AlignLeft);
    m_series->attachAxis(m_left);

    setChart(chart);

    m_tip = new QLabel(viewport());
    m_tip->setObjectName(QStringLiteral("statisticsChartTip"));
    m_tip->setTextFormat(Qt::PlainText);
    m_tip->setAlignment(Qt::AlignCenter);
    m_tip->setWordWrap(true);
    m_tip->setMaximumWidth(120);
    m_tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tip->hide();

    connect(m_set, &QBarSet::hovered, this,
        [this](bool status, int index) { showToolTipFor(status ? index : -1); });
    connect(chart, &QChart::plotAreaChanged, this, [this] {
        applyBarWidth();
        applyLabelRoom();
    });
    setValues({}, 3600);
    ToolkitTheme::follow(this, [this] { applyTheme(); });
}

void StatisticsBarChart::setValues(const QList<qint64> &values, qint64 maxY)
{
    m_values = StatisticsChartModel::fitted(values, m_options.count);
    m_maxY = std::max<qint64>(maxY, kStatisticsBarSteps);
    QList<qreal> bars;
    for (qint64 v : m_values) {
        bars.append(qreal(std::clamp<qint64>(v, 0, m_maxY)));
    }
    if (m_set->count() == bars.size()) {
        for (int i = 0; i < bars.size(); ++i) {
            m_set->replace(i, bars[i]);
        }
    } else {
        m_set->remove(0, m_set->count());
        m_set->append(bars);
    }
    rebuildLeftAxis();
    applyLabelRoom();
    viewport()->update();
    showToolTipFor(m_tipIndex);
}

void StatisticsBarChart::rebuildLeftAxis()
{
    for (const QString &label : m_left->categoriesLabels()) {
        m_left->remove(label);
    }
    const double step = double(m_maxY) / kStatisticsBarSteps;
    // The label at 0 needs a category ending there, so the axis starts just below it.
    m_left->setStartValue(-step / 1000);
    QStringList used;
    for (int i = 0; i <= kStatisticsBarSteps; ++i) {
        QString label = m_options.leftLabel ? m_options.leftLabel(step * i) : QString();
        while (used.contains(label)) {
            label += QChar(0x200B);
        }
        used.append(label);
        m_left->append(label, step * i);
    }
    m_left->setRange(0, double(m_maxY));
}

QStringList StatisticsBarChart::leftLabels() const
{
    QStringList labels;
    for (const QString &label : m_left->categoriesLabels()) {
        labels.append(QString(label).remove(QChar(0x200B)));
    }
    return labels;
}

QStringList StatisticsBarChart::bottomLabels() const
{
    QStringList labels;
    for (const QString &label : m_bottom->categoriesLabels()) {
        labels.append(QString(label).remove(QChar(0x200B)));
    }
    return labels;
}

QList<StatisticsBarChart::LabelPlace> StatisticsBarChart::bottomLabelPlaces(const QFont &font) const
{
    QList<LabelPlace> places;
    const QRectF area = chart()->plotArea();
    if (area.width() <= 0) {
        return places;
    }
    const QFontMetricsF metrics(font);
    const double right = double(viewport()->width());
    for (int i = 0; i < m_options.count; ++i) {
        const QString text = m_options.bottomLabel ? m_options.bottomLabel(m_options.first + i) : QString();
        if (text.isEmpty()) {
            continue;
        }
        // The ink's box from the baseline's start, a pixel larger all round so neighbours keep apart.
        const QRectF ink = metrics.tightBoundingRect(text).adjusted(-1, -1, 1, 1);
        const QSizeF turned = turnedSize(ink, m_options.bottomAngle);
        const double x = chart()->mapToPosition(QPointF(i, 0), m_series).x();
        // Centred under the bar, but never out of the chart.
        const double cx
            = std::clamp(x, turned.width() / 2, std::max(turned.width() / 2, right - turned.width() / 2));
        places.append({ text, QPointF(cx, area.bottom() + kStatisticsLabelGap + turned.height() / 2), ink,
            font, m_options.bottomAngle });
    }
    return places;
}

QList<StatisticsBarChart::LabelPlace> StatisticsBarChart::shownBottomLabels() const
{
    // Where the groups are too narrow for every label, the font first gives up to two pixels; past
    // that, every n-th label is painted, at the smallest step where none touches the next.
    QFont font = m_labelFont;
    const int largest = std::max(1, m_labelFont.pixelSize());
    const int smallest = std::max(9, largest - 2);
    QList<LabelPlace> shown;
    for (int size = largest; size >= std::min(largest, smallest); --size) {
        font.setPixelSize(size);
        int step = 1;
        shown = thinned(bottomLabelPlaces(font), &step);
        if (step == 1) {
            break;
        }
    }
    return shown;
}

QList<StatisticsBarChart::LabelPlace> StatisticsBarChart::leftLabelPlaces() const
{
    QList<LabelPlace> places;
    const QRectF area = chart()->plotArea();
    if (area.height() <= 0) {
        return places;
    }
    const QFontMetricsF metrics(m_labelFont);
    const QStringList labels = leftLabels();
    const double step = double(m_maxY) / kStatisticsBarSteps;
    const double bottom = double(viewport()->height());
    for (int i = 0; i < labels.size(); ++i) {
        if (labels[i].isEmpty()) {
            continue;
        }
        const QRectF ink = metrics.tightBoundingRect(labels[i]).adjusted(-1, -1, 1, 1);
        const double y = chart()->mapToPosition(QPointF(0, step * i), m_series).y();
        // Level with its grid line, ending just left of the plot area, never out of the chart.
        const double half = ink.height() / 2;
        const double cy = std::clamp(y, half, std::max(half, bottom - half));
        places.append({ labels[i], QPointF(area.left() - kStatisticsLabelGap - ink.width() / 2, cy), ink,
            m_labelFont, 0 });
    }
    return places;
}

QList<StatisticsBarChart::LabelPlace> StatisticsBarChart::shownLeftLabels() const
{
    return thinned(leftLabelPlaces());
}

QPolygonF StatisticsBarChart::labelOutline(const LabelPlace &place)
{
    QTransform turn;
    turn.translate(place.centre.x(), place.centre.y());
    turn.rotate(place.angle);
    return turn.map(QPolygonF(place.ink.translated(-place.ink.center())));
}

QList<StatisticsBarChart::LabelPlace> StatisticsBarChart::thinned(const QList<LabelPlace> &places, int *step)
{
    QList<QPolygonF> outlines;
    for (const LabelPlace &place : places) {
        outlines.append(labelOutline(place));
    }
    const auto clearAt = [&](qsizetype n) {
        for (qsizetype i = n; i < outlines.size(); i += n) {
            if (outlines[i - n].intersects(outlines[i])) {
                return false;
            }
        }
        return true;
    };
    qsizetype n = 1;
    while (n < outlines.size() && !clearAt(n)) {
        ++n;
    }
    QList<LabelPlace> shown;
    for (qsizetype i = 0; i < places.size(); i += n) {
        shown.append(places[i]);
    }
    if (step) {
        *step = int(n);
    }
    return shown;
}

QList<StatisticsBarChart::DrawnLabel> StatisticsBarChart::drawnBottomLabels() const
{
    QList<DrawnLabel> drawn;
    for (const LabelPlace &place : shownBottomLabels()) {
        drawn.append({ place.text, labelOutline(place) });
    }
    return drawn;
}

QList<StatisticsBarChart::DrawnLabel> StatisticsBarChart::drawnLeftLabels() const
{
    QList<DrawnLabel> drawn;
    for (const LabelPlace &place : shownLeftLabels()) {
        drawn.append({ place.text, labelOutline(place) });
    }
    return drawn;
}

void StatisticsBarChart::drawForeground(QPainter *painter, const QRectF &rect)
{
    QChartView::drawForeground(painter, rect);
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setPen(m_labelColor);
    for (const LabelPlace &place : shownLeftLabels() + shownBottomLabels()) {
        painter->save();
        painter->setFont(place.font);
        painter->translate(place.centre);
        painter->rotate(place.angle);
        painter->drawText(-place.ink.center(), place.text);
        painter->restore();
    }
    painter->restore();
}

void StatisticsBarChart::applyLabelRoom()
{
    if (m_options.count <= 0) {
        return;
    }
    const QFontMetricsF metrics(m_labelFont);
    double widest = 0;
    double tallest = 0;
    for (const QString &label : leftLabels()) {
        const QRectF ink = metrics.tightBoundingRect(label).adjusted(-1, -1, 1, 1);
        widest = std::max(widest, ink.width());
        tallest = std::max(tallest, ink.height());
    }
    double height = 0;
    double lastHalfWidth = 0;
    for (int i = 0; i < m_options.count && m_options.bottomLabel; ++i) {
        const QString text = m_options.bottomLabel(m_options.first + i);
        const QSizeF turned = text.isEmpty()
            ? QSizeF()
            : turnedSize(metrics.tightBoundingRect(text).adjusted(-1, -1, 1, 1), m_options.bottomAngle);
        height = std::max(height, turned.height());
        if (i == m_options.count - 1) {
            lastHalfWidth = turned.width() / 2;
        }
    }
    const QRectF area = chart()->plotArea();
    const QMargins margins = chart()->margins();
    const int left = std::max(m_options.leftReserved, int(std::ceil(widest + kStatisticsLabelGap)));
    // The top label is level with the plot area's top edge; half of it sits above.
    const int top = std::max(4, int(std::ceil(tallest / 2)));
    // The last label is centred under the last bar, half a group in from the plot area's right
    // end; the right margin takes what still reaches past it. The group's width shrinks as the
    // margin grows, hence the solved form: m ≥ half − (w − m) / 2n, with w the width beside the
    // left labels.
    const double beside = area.right() + margins.right() - (area.left() + left - margins.left());
    const double n = m_options.count;
    const double needed = (lastHalfWidth + 1 - beside / (2 * n)) / (1 - 1 / (2 * n));
    const int right = std::max(4, int(std::ceil(needed)));
    const int bottom = std::max(m_options.bottomReserved, int(std::ceil(height + kStatisticsLabelGap)));
    const QMargins wanted(left, top, right, bottom);
    if (wanted != margins) {
        chart()->setMargins(wanted);
    }
}

void StatisticsBarChart::showToolTipFor(int index)
{
    m_tipIndex = index;
    if (index < 0 || index >= m_values.size() || !m_options.toolTip) {
        m_tip->hide();
        return;
    }
    m_tip->setText(m_options.toolTip(m_options.first + index, double(m_values[index])));
    m_tip->adjustSize();
    const QPointF top = chart()->mapToPosition(
        QPointF(index, double(std::clamp<qint64>(m_values[index], 0, m_maxY))), m_series);
    const QPoint at = mapFromScene(top);
    QRect box(QPoint(0, 0), m_tip->size());
    box.moveCenter(QPoint(at.x(), at.y() - box.height() / 2 - 6));
    // Kept inside the chart.
    box.moveLeft(std::clamp(box.left(), 0, std::max(0, viewport()->width() - box.width())));
    box.moveTop(std::clamp(box.top(), 0, std::max(0, viewport()->height() - box.height())));
    m_tip->move(box.topLeft());
    m_tip->show();
    m_tip->raise();
}

QString StatisticsBarChart::toolTipText() const
{
    return m_tip->isVisible() ? m_tip->text() : QString();
}

void StatisticsBarChart::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    applyBarWidth();
}

void StatisticsBarChart::applyBarWidth()
{
    if (m_options.count <= 0) {
        return;
    }
    const double slot = chart()->plotArea().width() / m_options.count;
    // Bars keep their width in pixels; on a narrow chart they leave 2 pixels between them.
    const double width = slot > 0 ? std::min(m_options.barWidth, std::max(1.0, slot - 2)) / slot : 0.5;
    m_series->setBarWidth(std::clamp(width, 0.05, 1.0));
}

void StatisticsBarChart::applyTheme()
{
    const ThemeData &theme = ToolkitTheme::data();
    const QColor primary = ToolkitTheme::color(theme.scheme.primary);
    m_set->setColor(primary);
    m_set->setBorderColor(primary);
    m_labelFont = ToolkitTheme::font(theme.labelMedium);
    m_labelColor = ToolkitTheme::color(theme.paint.textVariant);
    applyLabelRoom();
    viewport()->update();
    // Dashes of 10 and gaps of 2 logical pixels: the pattern counts in pen widths (0.5).
    QPen grid(ToolkitTheme::color(theme.paint.text, 0.2), 0.5);
    grid.setDashPattern({ 20, 4 });
    m_left->setGridLinePen(grid);
    m_tip->setFont(ToolkitTheme::font(theme.titleSmall));
    const QColor back = ToolkitTheme::color(theme.scheme.secondary);
    const QColor ink = ToolkitTheme::color(theme.scheme.onSecondary);
    m_tip->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 4px 6px; }")
            .arg(back.name(QColor::HexArgb), ink.name(QColor::HexArgb)));
}

} // namespace tarnwick
