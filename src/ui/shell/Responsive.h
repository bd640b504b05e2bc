#pragma once

#include <QWidget>

#include <functional>

class QStackedLayout;

namespace tarnwick {

// Width classes of the window, in logical pixels: small below 768, medium from 768 to below
// 992, large from 992. The tests read the width of the window the widget belongs to, not of the
// widget itself, so a narrow column of a wide window still counts as large.
//
// As a widget it shows one of three children by the current class of its window.
class Responsive : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kMediumFrom = 768;
    static constexpr double kLargeFrom = 992;

    static bool isSmallWidth(double width) { return width < kMediumFrom; }
    static bool isMediumWidth(double width) { return width >= kMediumFrom && width < kLargeFrom; }
    static bool isLargeWidth(double width) { return width >= kLargeFrom; }
    static double doubleSizeForWidth(double width);

    static QSizeF windowSize(const QWidget *context);
    static bool isSmall(const QWidget *context) { return isSmallWidth(windowSize(context).width()); }
    static bool isMedium(const QWidget *context) { return isMediumWidth(windowSize(context).width()); }
    static bool isLarge(const QWidget *context) { return isLargeWidth(windowSize(context).width()); }
    static bool isLandscape(const QWidget *context);
    static bool isPortrait(const QWidget *context) { return !isLandscape(context); }
    static bool isOutsideScreen(const QWidget *context);
    static double doubleSize(const QWidget *context) { return doubleSizeForWidth(windowSize(context).width()); }
    static bool isMobile();
    // Calls `apply` whenever the width class of the window `context` is in changes, even when
    // `context` itself keeps its size (a page hidden under another is not laid out again).
    static void followWidthClass(QWidget *context, std::function<void()> apply);

    Responsive(QWidget *small, QWidget *medium, QWidget *large, QWidget *parent = nullptr);

    // The child shown now.
    QWidget *current() const;

private:
    void choose();

    QStackedLayout *m_stack;
    QWidget *m_small;
    QWidget *m_medium;
    QWidget *m_large;
};

// System insets of the main view. A desktop window has none; the bottom bar of the phone layout
// still needs room, hence the 28 fallback.
class ScreenUtil
{
public:
    static double getStatusBarHeight() { return 0; }
    static double getTrueBottomBarHeight() { return 0; }
    static double getBottomBarHeight();
    // The orientation of the main window at the first read; later reads repeat it.
    static bool isPortrait();
};

} // namespace tarnwick
