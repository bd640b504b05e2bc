/*
 * Works out column counts and cell sizes for the card grids from plain numbers.
 */
#include "core/me/WelcomeGridRule.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

int WelcomeGridRule::columns(double width, double minCellWidth)
{
    // Written as negations so that NaN also ends here. Width 500 with cells of 160 gives 3
    // columns, which cellWidth() makes 153.3 wide after two gaps.
    if (!(width > 0) || !(minCellWidth > 0)) {
        return 1;
    }
    return std::max(1, static_cast<int>(std::floor(width / minCellWidth)));
}

double WelcomeGridRule::cellWidth(double width, int columns)
{
    const int n = std::max(1, columns);
    return std::max(0.0, (width - (n - 1) * kColumnGap) / n);
}

double WelcomeGridRule::themeCellHeight(double cellWidth)
{
    const double ratio = cellWidth / kThemeCell * 0.8;
    return ratio > 0 ? cellWidth / ratio : 0;
}

} // namespace tarnwick
