#pragma once

#include <QWidget>

#include <functional>

namespace tarnwick {

// The card grid of the welcome pages: as many columns as whole cells of `minCellWidth` fit the
// window's width, cells as high as `cellHeight` says for their width, 16 of space above the first
// row and 32 below the last.
class WelcomeCardGrid : public QWidget
{
    Q_OBJECT
public:
    WelcomeCardGrid(double minCellWidth, std::function<double(double)> cellHeight, QWidget *parent = nullptr);

    void addCard(QWidget *card);
    const QList<QWidget *> &cards() const { return m_cards; }
    int columnCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The window's logical width, which decides the columns.
    double windowWidth() const;
    void place();

    double m_minCellWidth;
    std::function<double(double)> m_cellHeight;
    QList<QWidget *> m_cards;
};

} // namespace tarnwick
