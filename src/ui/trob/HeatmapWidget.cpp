/*
 * Lays out, paints and hit-tests a grid of seven-row columns whose square cells are sized from the
 * widget's width. setData indexes the items by place, and painting and hit testing both read that
 * index, so they agree on which item a cell holds. cellSize and headerHeight underlie the
 * requested height, the drawn cells and the cell found under the pointer. A left release goes
 * through itemAt to the tap callback and then to the selection.
 */
#include "ui/trob/HeatmapWidget.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tarnwick {

namespace {
constexpr double kHeatGap = 4.0;
constexpr double kHeatRadius = 8.0;
} // namespace

HeatmapWidget::HeatmapWidget(Colors colors, QWidget *parent)
    : QWidget(parent)
    , m_colors(std::move(colors))
{
    setObjectName(QStringLiteral("HeatmapWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    ToolkitTheme::follow(this, [this] { update(); });
}

void HeatmapWidget::setData(QStringList columnLabels, QStringList rowLabels, QList<HeatItem> items)
{
    // For a given width the height depends on the number of columns and not on the items, so an
    // equal count needs a repaint but no new layout.
    const bool reshaped = columnLabels.size() != m_columnLabels.size();
    m_columnLabels = std::move(columnLabels);
    m_rowLabels = std::move(rowLabels);
    m_items = std::move(items);
    // Must come after the labels are stored, because columns() counts them.
    m_places.fill(-1, static_cast<qsizetype>(columns()) * 7);
    for (int i = 0; i < m_items.size(); ++i) {
        const HeatItem &item = m_items.at(i);
        // An item outside the grid stays in m_items, so the indexes passed to the tap callback
        // still match the caller's list, but it gets no place and is neither drawn nor tapped.
        if (item.column < 0 || item.column >= columns() || item.row < 0 || item.row > 6) {
            continue;
        }
        // Column 2, row 3 is place 17. When two items share a place, the first keeps it.
        int &place = m_places[item.column * 7 + item.row];
        if (place < 0) {
            place = i;
        }
    }
    if (reshaped) {
        updateGeometry();
    }
    update();
}

double HeatmapWidget::cellSize(double width, int columns)
{
    if (columns < 1) {
        return 0.0;
    }
    // The extra column holds the row labels. With a width of 300 and 9 columns, (300 - 40) / 10
    // gives cells of 26; a width too small for the gaps gives 0 rather than a negative size.
    return std::max(0.0, (width - kHeatGap * (columns + 1)) / (columns + 1));
}

QFont HeatmapWidget::labelFont() const
{
    return ToolkitTheme::font(TextStyle { 10, 400 });
}

int HeatmapWidget::headerHeight() const
{
    return QFontMetrics(labelFont()).height() + 2;
}

int HeatmapWidget::heightForWidth(int width) const
{
    if (columns() < 1) {
        return 0;
    }
    const double s = cellSize(width, columns());
    // Rounded up so the last row is not cut. Cells of 26 need 7 * 30 = 210 below the header and
    // its 2 pixels.
    return static_cast<int>(std::ceil(headerHeight() + 2 + 7 * (s + kHeatGap)));
}

QSize HeatmapWidget::sizeHint() const
{
    const int w = std::max(width(), 300);
    return QSize(w, heightForWidth(w));
}

QRectF HeatmapWidget::cellRect(int column, int row) const
{
    if (column < 0 || column >= columns() || row < 0 || row > 6) {
        return {};
    }
    const double s = cellSize(width(), columns());
    // The row labels take the first s + 4 pixels: with cells of 26, column 2 starts at 30 + 2 * 30
    // = 90.
    return QRectF(s + kHeatGap + column * (s + kHeatGap), headerHeight() + 2 + row * (s + kHeatGap), s, s);
}

int HeatmapWidget::itemAt(const QPointF &pos) const
{
    const double s = cellSize(width(), columns());
    if (s <= 0) {
        return -1;
    }
    // Rounding down keeps a point left of the first column or above the first row negative, and
    // cellRect answers such a place with an empty rectangle.
    const int column = static_cast<int>(std::floor((pos.x() - (s + kHeatGap)) / (s + kHeatGap)));
    const int row = static_cast<int>(std::floor((pos.y() - headerHeight() - 2) / (s + kHeatGap)));
    // A point in the gap after a cell computes to that cell's column or row, so the square itself
    // has the last word.
    if (!cellRect(column, row).contains(pos)) {
        return -1;
    }
    return m_places.value(column * 7 + row, -1);
}

void HeatmapWidget::paintEvent(QPaintEvent *)
{
    const int n = columns();
    if (n < 1) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = cellSize(width(), n);
    const int header = headerHeight();
    const QFont font = labelFont();
    p.setFont(font);
    const QFontMetrics metrics(font);
    p.setPen(ToolkitTheme::color(ToolkitTheme::data().paint.textVariant));
    for (int c = 0; c < n; ++c) {
        const QString &label = m_columnLabels.at(c);
        if (label.isEmpty()) {
            continue;
        }
        // The slot starts half a gap before the cell and is one gap wider, so the label and the
        // cell share a centre.
        const QRectF slot(s + 2 + c * (s + kHeatGap), 0, s + kHeatGap, header);
        // A month's label may spill into the empty slots beside it rather than be cut to "…".
        const QRectF wide = slot.adjusted(-s, 0, s, 0);
        p.drawText(
            wide, Qt::AlignCenter, metrics.elidedText(label, Qt::ElideRight, static_cast<int>(wide.width())));
    }
    for (int r = 0; r < 7 && r < m_rowLabels.size(); ++r) {
        const QString &label = m_rowLabels.at(r);
        if (label.isEmpty()) {
            continue;
        }
        const QRectF box(0, header + 2 + r * (s + kHeatGap), s, s);
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
            metrics.elidedText(label, Qt::ElideRight, static_cast<int>(std::max(box.width(), 0.0))));
    }
    // Asked for at each paint, so the colours follow the theme without being stored here.
    const QList<QColor> colors = m_colors ? m_colors() : QList<QColor> {};
    const double radius = std::min(kHeatRadius, s / 2.0);
    p.setPen(Qt::NoPen);
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < 7; ++r) {
            const int index = m_places.at(c * 7 + r);
            if (index < 0) {
                continue;
            }
            const QRectF cell = cellRect(c, r);
            p.setBrush(TrobHeatMap::colorForValue(m_items.at(index).value, colors));
            p.drawRoundedRect(cell, radius, radius);
        }
    }
    if (m_selected) {
        const QRectF cell = cellRect(m_selected->first, m_selected->second);
        // A selected place that holds no item gets no border, which matters after setData has
        // replaced the items.
        if (!cell.isEmpty() && m_places.value(m_selected->first * 7 + m_selected->second, -1) >= 0) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(128, 128, 128), 2));
            // Inset by half the pen's width, so the border stays within the cell.
            p.drawRoundedRect(
                cell.adjusted(1, 1, -1, -1), std::max(radius - 1, 0.0), std::max(radius - 1, 0.0));
        }
    }
}

void HeatmapWidget::setSelected(std::optional<std::pair<int, int>> cell)
{
    if (cell == m_selected) {
        return;
    }
    m_selected = cell;
    update();
}

void HeatmapWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int index = itemAt(event->position());
    if (index < 0) {
        return;
    }
    // Copied because the callback may call setData and replace m_items before the selection is
    // made.
    const HeatItem item = m_items.at(index);
    if (m_onTap) {
        m_onTap(index);
    }
    setSelected(std::make_pair(item.column, item.row));
}

} // namespace tarnwick
