#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace tarnwick {

class MainWindow;
class Navigator;
enum class PageIndex;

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

    QList<QPointer<QWidget>> placed {};
    std::vector<std::function<void()>> cleanups {};
};

// A screen of the application and how to bring it up.
struct Screen
{
    // Shows the screen.
    std::function<void(ShotContext &)> open;
    // What must then be on top of the window: the class (without its namespace) or the object
    // name of a widget shown in the view on top (the open pop-up menu, else the newest dialog or
    // sheet, else the loading overlay, else the page on top of the navigator).
    QString shows;
    // What the screen still lacks once it is up (an item not loaded yet, a picture not decoded),
    // asked of that widget; nothing once it shows what it should.
    std::function<QString(QWidget *shown)> lacks = {};
    // A state of the workspace itself (a tab, a view, a row slid open): no page, dialog or sheet
    // is opened over it.
    bool workspace = false;
};

// One picture: `screen` is brought up on the window at `size`; the window is grabbed once it
// shows what the screen names and its animations have settled, and written to
// OUTDIR/<name>.png.
struct Shot
{
    QString name;
    Screen screen;
    QSize size { 1280, 800 };
    bool dark = false;
};

inline constexpr QSize kWide { 1280, 800 };
// Where the immersive page's time stands in the pictures (it moves to a random place otherwise).
inline constexpr QPointF kImmersivePlacement { 0.3, 0.6 };
inline constexpr QSize kNarrow { 700, 800 };
// The smallest window the application allows.
inline constexpr QSize kSmallest { 800, 600 };

// Every picture: each route of the route table (as "route-<name>", at kWide, with the item or
// the arguments its page needs), then the dialogs, sheets, cards, pages opened from a page,
// small windows and the dark theme. A view or dialog that a change adds gets its line in
// ScreenshotRegistry.cpp.
std::vector<Shot> allShots();
// The routes (ScreenshotRoutes.cpp).
std::vector<Shot> routeShots();
// The pictures besides the routes.
std::vector<Shot> registeredShots();
// The time settings, its reminder and repeat editors, the task sheets and the template page
// (TimeSheetShots.cpp).
std::vector<Shot> timeSheetShots();
// The me page, its pages and the welcome pages.
std::vector<Shot> mePageShots();
// The focus history, its panel and add dialog, and the white-noise control (FocusShots.cpp).
std::vector<Shot> focusShots();
// The focus tab with a work period paused after five minutes on a bound task, and what it lacks
// until that task shows on its card.
void focusPausedOnTask(ShotContext &c);
QString focusTaskLacks(QWidget *page);
// The focus statistics page (StatisticsShots.cpp).
std::vector<Shot> statisticsShots();
// The members page of a shared list, its role sheet, invite code and removal notice
// (SharedListShots.cpp).
std::vector<Shot> sharedListShots();

// What a screen lacks (see Screen::lacks): an item in its detail page, the picture of the
// gallery, the picture of the image editor.
QString shownItemLacks(QWidget *page);
QString picturesLack(QWidget *page);
QString pictureLacks(QWidget *page);

// ---- Taking the pictures (ScreenshotRunner.cpp) ---------------------------------------------

// Takes away everything the previous picture opened (after running its clean-ups), returns to
// the first page and waits until the workspace shows again.
void resetShot(ShotContext &c);
// Switches the theme's mode.
void setDarkMode(bool dark);
// Runs the event loop until `done` holds or `timeoutMs` passed; returns `done()`.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000);
// Shows the workspace's page `page` for this picture (the first page again afterwards).
void showWorkspacePage(ShotContext &c, PageIndex page);
// The view on top of the window (see Screen::shows).
QWidget *topView(const ShotContext &c);
// Waits until the window shows `screen` on top, its content is there and nothing moves any
// more; what is wrong when that does not happen within `timeoutMs`, empty when all is well.
QString waitUntilShown(ShotContext &c, const Screen &screen, int timeoutMs = 8000);
// The window as drawn, with the pop-up menus (separate top-level windows) painted where they are.
QImage windowPicture(QWidget *window);

} // namespace shots
} // namespace tarnwick
