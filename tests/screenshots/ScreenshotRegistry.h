#pragma once

#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace tarnwick {

class MainWindow;
class Navigator;

namespace shots {

// What a picture's `open` works with: the window on the seeded profile, its navigator at the
// first page ("/"), and the window size of the picture already applied.
struct ShotContext
{
    MainWindow *window = nullptr;
    Navigator *navigator = nullptr;

    // The page on top: the context to open dialogs and sheets from.
    QWidget *page() const;
    // Adds `widget` to the current page for this picture only (removed before the next one).
    QWidget *place(QWidget *widget, const QRect &geometry);
    // Runs `cleanup` after the picture (closing what the modal host does not know about).
    void afterwards(std::function<void()> cleanup) { cleanups.push_back(std::move(cleanup)); }

    QList<QPointer<QWidget>> placed;
    std::vector<std::function<void()>> cleanups;
};

// One picture: `open` shows what is to be pictured; the window is grabbed once its animations
// have settled and written to OUTDIR/<name>.png.
struct Shot
{
    QString name;
    std::function<void(ShotContext &)> open;
    QSize size { 1280, 800 };
    bool dark = false;
};

inline constexpr QSize kWide { 1280, 800 };
inline constexpr QSize kNarrow { 700, 800 };

// The pictures besides the routes (every route of the route table is pictured by itself, at
// kWide, as "route-<name>"): dialogs, sheets, cards, pages opened from a page, small windows and
// the dark theme. A view or dialog that a change adds gets its line in ScreenshotRegistry.cpp.
std::vector<Shot> registeredShots();
// The time settings, its reminder and repeat editors, the task sheets and the template page
// (TimeSheetShots.cpp).
std::vector<Shot> timeSheetShots();
// The me page, its pages and the welcome pages.
std::vector<Shot> mePageShots();
// The focus history, its panel and add dialog, and the white-noise control (FocusShots.cpp).
std::vector<Shot> focusShots();
// The focus statistics page (StatisticsShots.cpp).
std::vector<Shot> statisticsShots();

} // namespace shots
} // namespace tarnwick
