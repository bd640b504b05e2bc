/*
 * Places the cards by hand, without a layout. The window's width decides the column count, while
 * the grid's own width decides how wide each cell is. heightForWidth and place repeat the same
 * arithmetic, so a change to gaps or margins has to be made in both.
 */
#include "ui/me/WelcomeCardGrid.h"

#include "core/me/WelcomeGridRule.h"

#include <cmath>

namespace tarnwick {

namespace {
constexpr int kWelcomeGridTop = 16;
constexpr int kWelcomeGridBottom = 32;
} // namespace

WelcomeCardGrid::WelcomeCardGrid(
    double minCellWidth, std::function<double(double)> cellHeight, QWidget *parent)
    : QWidget(parent)
    , m_minCellWidth(minCellWidth)
    , m_cellHeight(std::move(cellHeight))
{
    // A resizable scroll area reads this flag from the size policy when its widget has no layout,
    // so the hasHeightForWidth override alone would not be enough.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WelcomeCardGrid::addCard(QWidget *card)
{
    card->setParent(this);
    m_cards.append(card);
    // setParent hides a widget, so the card has to be shown again.
    card->show();
    updateGeometry();
    place();
}

double WelcomeCardGrid::windowWidth() const
{
    const QWidget *w = window();
    return w && w != this ? w->width() : width();
}

int WelcomeCardGrid::columnCount() const
{
    return WelcomeGridRule::columns(windowWidth(), m_minCellWidth);
}

int WelcomeCardGrid::heightForWidth(int width) const
{
    const int n = columnCount();
    const double cell = WelcomeGridRule::cellWidth(width, n);
    // Rounds up to whole rows: 14 cards in 4 columns give (14 + 3) / 4 = 4. No cards give 0 rows
    // and leave just the margins, 48.
    const int rows = (static_cast<int>(m_cards.size()) + n - 1) / n;
    const double h = rows * m_cellHeight(cell) + std::max(0, rows - 1) * WelcomeGridRule::kRowGap;
    return kWelcomeGridTop + static_cast<int>(std::ceil(h)) + kWelcomeGridBottom;
}

QSize WelcomeCardGrid::sizeHint() const
{
    return { 400, heightForWidth(qMax(400, width())) };
}

void WelcomeCardGrid::resizeEvent(QResizeEvent *)
{
    place();
}

void WelcomeCardGrid::place()
{
    const int n = columnCount();
    const double cell = WelcomeGridRule::cellWidth(width(), n);
    const double height = m_cellHeight(cell);
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / n;
        const int col = i % n;
        const double x = col * (cell + WelcomeGridRule::kColumnGap);
        const double y = kWelcomeGridTop + row * (height + WelcomeGridRule::kRowGap);
        m_cards.at(i)->setGeometry(QRectF(x, y, cell, height).toRect());
    }
}

} // namespace tarnwick
