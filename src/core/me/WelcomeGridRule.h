#pragma once

namespace tarnwick {

// The card grids of the welcome pages: as many columns as whole cells of a minimum width fit the
// window's width (at least one, so a very narrow window still shows its cards), columns 20 and
// rows 16 apart.
struct WelcomeGridRule
{
    static constexpr int kColumnGap = 20;
    static constexpr int kRowGap = 16;

    // The theme grid (160 per column), the category grid (180) and the task grid (300).
    static constexpr double kThemeCell = 160;
    static constexpr double kCategoryCell = 180;
    static constexpr double kTaskCell = 300;

    static int columns(double width, double minCellWidth);
    static double cellWidth(double width, int columns);
    // The height of a theme cell (its width-to-height ratio is cellWidth / 160 × 0.8, so the height
    // is always 200), a category cell (half its width) and a task cell (a sixth of its width).
    static double themeCellHeight(double cellWidth);
    static double categoryCellHeight(double cellWidth) { return cellWidth / 2; }
    static double taskCellHeight(double cellWidth) { return cellWidth / 6; }
};

} // namespace tarnwick
