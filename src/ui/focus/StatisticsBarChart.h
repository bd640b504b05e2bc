#pragma once

#include <QChartView>
#include <QPolygonF>

#include <functional>

class QBarSet;
class QBarSeries;
class QCategoryAxis;
class QLabel;

namespace tarnwick {

// One bar chart of the statistics page (Qt Charts): a bar per group at x = first, first + 1, …
// from 0 to its value in the theme's primary colour, a fixed upper end with 12 steps, labels on
// the left and under the bars from label functions, dashed horizontal grid lines at the steps,
// no border, and a tool tip over the bar under the pointer. Square: its height follows its width.
// The labels left of and under the bars are painted by the chart itself: Qt Charts hides a
// category label that reaches past the plot area, which lost the first and last turned labels
// and the label at 0.
class StatisticsBarChart : public QChartView
{
    Q_OBJECT
public:
    struct Options
    {
        int first = 0;
        int count = 0;
        // Bar width in logical pixels.
        double barWidth = 8;
        // Room reserved for the left labels, and the least room for the bottom ones (more when
        // their font needs it).
        int leftReserved = 26;
        int bottomReserved = 12;
        // Bottom labels turned by this many degrees (0: upright).
        int bottomAngle = 0;
        std::function<QString(double)> leftLabel;
        std::function<QString(int)> bottomLabel;
        std::function<QString(int x, double value)> toolTip;
    };
    explicit StatisticsBarChart(Options options, QWidget *parent = nullptr);

    // New values (one per group; missing ones are 0) under the upper end `maxY` (seconds).
    void setValues(const QList<qint64> &values, qint64 maxY);
    QList<qint64> values() const { return m_values; }
    qint64 maxY() const { return m_maxY; }
    // The left labels as drawn, bottom to top.
    QStringList leftLabels() const;
    QStringList bottomLabels() const;
    // A bottom label as painted: its text and the outline of its ink (turned with the text), in
    // the chart's coordinates. Where the groups are too narrow for every label, the labels are
    // painted a little smaller, and past that only every n-th, so none covers another.
    struct DrawnLabel
    {
        QString text;
        QPolygonF outline;
    };
    QList<DrawnLabel> drawnBottomLabels() const;
    // The left labels as painted, bottom to top (every n-th where they would touch).
    QList<DrawnLabel> drawnLeftLabels() const;
    // Shows the tool tip of group `index` (what a hover over its bar does); -1 hides it.
    void showToolTipFor(int index);
    QString toolTipText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return { 320, 320 }; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    struct LabelPlace
    {
        QString text;
        QPointF centre;
        QRectF ink;
        QFont font;
        int angle = 0;
    };
    QList<LabelPlace> bottomLabelPlaces(const QFont &font) const;
    QList<LabelPlace> shownBottomLabels() const;
    QList<LabelPlace> leftLabelPlaces() const;
    QList<LabelPlace> shownLeftLabels() const;
    static QPolygonF labelOutline(const LabelPlace &place);
    // Every n-th of `places`, n the smallest step at which none touches the next; `step` gets n.
    static QList<LabelPlace> thinned(const QList<LabelPlace> &places, int *step = nullptr);
    void applyLabelRoom();
    void applyTheme();
    void applyBarWidth();
    void rebuildLeftAxis();

    Options m_options;
    QList<qint64> m_values;
    qint64 m_maxY = 3600;
    QBarSet *m_set = nullptr;
    QBarSeries *m_series = nullptr;
    QCategoryAxis *m_left = nullptr;
    QCategoryAxis *m_bottom = nullptr;
    QLabel *m_tip = nullptr;
    QFont m_labelFont;
    QColor m_labelColor;
    int m_tipIndex = -1;
};

} // namespace tarnwick
