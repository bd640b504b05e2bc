#pragma once

#include "core/trob/TrobHeatMap.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace tarnwick {

// A grid of days in week columns, painted: a header of column labels, a column of row labels and
// one rounded square per cell in a colour between the colour steps by its value. Knows nothing
// of what the cells mean. Its height follows its width (the cells are square); a new width only
// repaints. A tap on a cell calls `onTap` with the cell's place in `items`; the selected cell
// (set by the owner, or by a tap until the owner says otherwise) has a grey border.
class HeatmapWidget : public QWidget
{
    Q_OBJECT
public:
    using Colors = std::function<QList<QColor>()>;
    explicit HeatmapWidget(Colors colors, QWidget *parent = nullptr);

    void setData(QStringList columnLabels, QStringList rowLabels, QList<HeatItem> items);
    void setOnTap(std::function<void(int index)> onTap) { m_onTap = std::move(onTap); }

    // The cell size for a width with n columns: (width − 4 (n + 1)) ÷ (n + 1).
    static double cellSize(double width, int columns);
    // The cell's square at the current width; empty for a place outside the grid.
    QRectF cellRect(int column, int row) const;
    // The item at a point, or -1.
    int itemAt(const QPointF &pos) const;
    const QList<HeatItem> &items() const { return m_items; }
    int columns() const { return static_cast<int>(m_columnLabels.size()); }
    std::optional<std::pair<int, int>> selected() const { return m_selected; }
    // The cell (column, row) drawn as selected, or none.
    void setSelected(std::optional<std::pair<int, int>> cell);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int headerHeight() const;
    QFont labelFont() const;

    Colors m_colors;
    QStringList m_columnLabels;
    QStringList m_rowLabels;
    QList<HeatItem> m_items;
    // Per place (column × 7 + row) the first item there, or -1.
    QList<int> m_places;
    std::optional<std::pair<int, int>> m_selected;
    std::function<void(int)> m_onTap;
};

} // namespace tarnwick
