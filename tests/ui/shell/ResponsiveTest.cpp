/*
 * Checks how a width is classed as small, medium or large, first by passing plain numbers to
 * static functions, then by resizing a live window and reading which of three widgets the view has
 * made current.
 */
#include "ui/shell/Responsive.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cmath>

using namespace tarnwick;

// The width classes at their borders.
TEST(ResponsiveTest, BreakpointTable)
{
    struct Row
    {
        double width;
        bool small, medium, large;
        double doubleSize;
    };
    // Each border belongs to the upper class: 767.9 is still small, 768 is medium, 992 is large.
    // NaN fits no class, yet its size falls back to 48.
    const Row rows[] = {
        {0, true, false, false, 48},        {767.9, true, false, false, 48},
        {768, false, true, false, 64},      {991.9, false, true, false, 64},
        {992, false, false, true, 80},      {1920, false, false, true, 80},
        {std::nan(""), false, false, false, 48},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(Responsive::isSmallWidth(r.width), r.small) << r.width;
        EXPECT_EQ(Responsive::isMediumWidth(r.width), r.medium) << r.width;
        EXPECT_EQ(Responsive::isLargeWidth(r.width), r.large) << r.width;
        EXPECT_EQ(Responsive::doubleSizeForWidth(r.width), r.doubleSize) << r.width;
    }
}

// Orientation and tiny-window tests read the window, and the view follows the window's width,
// not its own.
TEST(ResponsiveTest, WindowTestsAndViewFollowsWindowWidth)
{
    QWidget window;
    window.resize(499, 499);
    EXPECT_TRUE(Responsive::isOutsideScreen(&window));
    // One side reaching 500 is enough: 499 x 500 passes where 499 x 499 did not.
    window.resize(499, 500);
    EXPECT_FALSE(Responsive::isOutsideScreen(&window));
    // A square window counts as portrait, so the two orientations never overlap here.
    window.resize(600, 600);
    EXPECT_TRUE(Responsive::isPortrait(&window));
    EXPECT_FALSE(Responsive::isLandscape(&window));

    auto *small = new QWidget, *medium = new QWidget, *large = new QWidget;
    auto *view = new Responsive(small, medium, large, &window);
    // By its own 100 the view would be small, so getting large at 1280 proves the window is
    // measured.
    view->resize(100, 100); // a narrow column
    window.show();
    window.resize(1280, 800);
    QApplication::processEvents();
    EXPECT_EQ(view->current(), large);
    EXPECT_TRUE(Responsive::isLarge(view));
    window.resize(800, 800);
    QApplication::processEvents();
    EXPECT_EQ(view->current(), medium);
    window.resize(700, 800);
    QApplication::processEvents();
    EXPECT_EQ(view->current(), small);

    EXPECT_FALSE(Responsive::isMobile());
    EXPECT_EQ(ScreenUtil::getBottomBarHeight(), 28);
    EXPECT_EQ(ScreenUtil::getTrueBottomBarHeight(), 0);
}
