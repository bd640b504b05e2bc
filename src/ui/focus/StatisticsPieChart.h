#pragma once

#include "core/focus/StatisticsChartModel.h"

#include <QChartView>

class QPieSeries;

namespace tarnwick {

// The pie of the focus distribution (Qt Charts): one section per ranked item of at least 2
// percent, in the item's colour, a ring 40 logical pixels thick round a centre space, the
// duration in white inside each section and a badge with the item's title outside it. Without a
// section (no items, or a total of 0) an empty ring is drawn. Its height is its width ÷ 1.6.
class StatisticsPieChart : public QChartView
{
    Q_OBJECT
public:
    static constexpr double kRing = 40;
    static constexpr double kBadgeOffset = 1.8;
    static constexpr QSizeF kBadgeSize { 80, 20 };

    explicit StatisticsPieChart(QWidget *parent = nullptr);

    void setItems(const QList<StatisticsChartModel::RankedItem> &items);
    // The window's width decides the centre space: ÷ 10 on medium windows, ÷ 16 on large ones,
    // as large as fits on small ones; never so large that a badge leaves the box.
    void setWindowWidth(double width);
    static double centreRadius(double windowWidth, double boxHeight);

    // What the sections show: titles (the badges) and values, in drawing order.
    QStringList sectionTitles() const;
    QList<qint64> sectionValues() const;
    double holeRadius() const;
    // The outer edge of the ring, round the plot area's centre.
    double ringRadius() const;
    // The badges as drawn, one per section in drawing order; an empty rect for a badge that had
    // no room.
    QList<QRectF> badgeRects() const;

    // Where badges go round a ring of `ringRadius` about `centre`, inside `bounds`: each out from
    // the ring along its section's middle (`angles`, degrees clockwise from the top) at
    // `distance` or farther, clear of the ring and of each other, those right of the top on the
    // right and the others on the left. Where a side has no room for all, the badges of the
    // smallest `values` give way and get an empty rect.
    static QList<QRectF> placeBadges(const QRectF &bounds, QPointF centre, double ringRadius, double distance,
        const QList<double> &angles, const QList<double> &values);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return qRound(width / 1.6); }
    QSize sizeHint() const override { return { 320, 200 }; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    void applyGeometry();
    void applyTheme();

    QPieSeries *m_series = nullptr;
    QList<StatisticsChartModel::RankedItem> m_shown;
    double m_windowWidth = 0;
};

} // namespace tarnwick
