#pragma once

// Helpers of the real-window tests: the application's window started as the application starts
// it, on the X display of a window session (scripts/with-window-session.sh: Xvfb and a window
// manager), driven by input that goes through the X server, and pictured from the X screen.
//
// Input goes through XTest (xdotool), as a pointer and a keyboard would send it: the window
// manager, Qt's platform layer, the application's event filters, focus handling and window
// moves all run for real. Pictures are read back from the X server's screen, so they show what
// the user sees, not what a widget would paint if asked.

#include <gtest/gtest.h>

#include <QAction>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>

namespace tarnwick {
class IndexPage;
class MainWindow;
class TaskDetailPage;
class TaskListModel;
class TaskListWidget;
} // namespace tarnwick

namespace tarnwick::test {

// Why a test skips when its process already started a window of another kind.
inline constexpr const char *kOwnProcess = "starts its window in a process of its own (ctest runs each test so)";

// The name part of a test run once per window size: "800x600".
inline std::string windowSizeName(const ::testing::TestParamInfo<QSize> &info)
{
    return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
}

// ---- Waiting -------------------------------------------------------------------------------

// Runs the event loop until `condition` holds or `timeoutMs` of real time passed; returns
// whether it holds. Every step of a journey waits for what it needs instead of sleeping.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 20000);

// ---- The window ----------------------------------------------------------------------------

struct WindowStart
{
    // The profile has been started before: the welcome pages are done, so the workspace is
    // built at start, as on every start after the first.
    bool returning = false;
    // The window's size, when not the application's default.
    QSize size {};
    // Writes settings into the profile before the start (the settings store is open).
    std::function<void()> prepareProfile {};
};

// Starts the application's window in this process on its fresh profile (the test process's
// private home), through the application's own start-up code, and waits until it is on screen,
// active and painted. Once per process: a later call returns the same window, or nullptr when
// it asks for a different start (the test then needs a process of its own, as ctest gives it).
MainWindow *startWindow(const WindowStart &options = {});

// Passes each welcome page with real clicks until the workspace shows, keeping the default theme
// and creating no sample categories or tasks; returns the workspace.
// `pressedAt` receives where each press went (global coordinates), `pagesSeen` what the screen
// showed of the window before each press.
IndexPage *passWelcomePages(
    MainWindow *window, QList<QPoint> *pressedAt = nullptr, QList<QImage> *pagesSeen = nullptr);
// The control that passes the welcome page shown now; nullptr when none shows.
QWidget *welcomeControl(MainWindow *window);

// The visible widget of type T (named `objectName` when given) inside `root`; nullptr if none.
template <typename T> T *findShown(const QWidget *root, const QString &objectName = {})
{
    for (T *w : root->findChildren<T *>(objectName)) {
        if (w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

// The entry `text` of the pop-up menu shown in the window (a row's menu, a view menu); nullptr
// while none shows it.
QAction *shownMenuAction(const QWidget *window, const QString &text);
// A click on the entry of a shown pop-up menu.
void clickMenuAction(QAction *action);

// The widget's rectangle on the screen (global coordinates).
QRect globalRect(const QWidget *widget);
// The part of `widget` that shows, in the coordinates of `within` (one of its ancestors): its
// rectangle cut by every widget it sits in up to `within`.
QRect shownRect(const QWidget *widget, const QWidget *within);

// Scrolls the nearest scroll area holding `widget` until the widget shows (an entry below the
// fold of a small window).
void scrollIntoView(QWidget *widget);

// The task list of the workspace once it shows rows; nullptr (and a failure) if it never does.
TaskListWidget *shownTaskList(MainWindow *window);
// The row of the first task whose title contains `title` (any task when empty); -1 if none.
int rowOfTask(const TaskListModel *model, const QString &title = {});
// A point on the row away from its box and arrows (global): a click there opens the task.
QPoint rowTitlePoint(TaskListWidget *list, int row);

// Presses `addButton`, waits for the entry panel with the caret in its title, types `text` and
// sends it; fails saying which step did not happen (the panel may still be closing after).
::testing::AssertionResult sendThroughEntryPanel(
    MainWindow *window, const QWidget *addButton, const QString &text);

// Opens the first task of the shown list by a click on its row; its detail once shown with the
// task, nullptr (and a failure) if it never shows.
TaskDetailPage *openFirstTask(MainWindow *window);
// The widget's place on screen once it has held for longer than an animation frame or two (a
// widget in a sliding drawer moves for a while).
QRect steadyGlobalRect(const QWidget *widget);

// ---- Input through the X server ------------------------------------------------------------

void moveMouse(QPoint global);
void clickAt(QPoint global, Qt::MouseButton button = Qt::LeftButton);
// A click at `local` inside `widget`, or its centre.
void click(const QWidget *widget);
void click(const QWidget *widget, QPoint local);
void doubleClickAt(QPoint global);
// Turns the mouse wheel at `global` by `notches`: towards the user (the content moves up) when
// above 0.
void turnWheel(QPoint global, int notches);
// Press at `from`, move to `to` in steps, release: a drag as a hand makes it.
void dragFromTo(QPoint from, QPoint to);
// Types text (ASCII letters, digits, spaces and punctuation) into the focused window. Other
// characters are not on the keyboard map: xdotool maps a spare key to each in turn, and the
// window reads many such keys before the new map reaches it, so characters go missing (in any Qt
// program, not this one's alone). Chinese text is typed with `composeText`.
void typeText(const QString &text);
// Types text as an input method hands it to the window: the reading being composed (`reading`,
// shown under the caret, not yet part of the text), then the chosen characters committed to the
// focused widget, the way Chinese text reaches a window. Returns once the focused widget has them.
void composeText(const QString &text, const QString &reading);
// Presses keys by their X names, each a chord such as "Return" or "ctrl+a".
void pressKeys(const QStringList &keys);

// ---- Pictures of the X screen --------------------------------------------------------------

// What the X screen shows in `global` (the root window, never a widget's own painting).
QImage grabScreen(const QRect &global);

// The share of pixels two pictures of one size show alike (up to anti-aliasing): 0 to 1.
double shareAlike(const QImage &a, const QImage &b);

// The screen's picture of `global` once it stays the same from one look to the next.
QImage grabSteadyScreen(const QRect &global);

// Coarse properties of a picture: how many distinct colours it holds (ignoring the lowest bits,
// so anti-aliasing does not count), and its most common colour with its share of the pixels.
struct ColourCensus
{
    int distinct = 0;
    QColor dominant;
    double dominantShare = 0;
    // The share of pixels within `tolerance` of `colour` (each channel).
    double shareNear(const QColor &colour, int tolerance = 8) const;
    QImage image;
};
ColourCensus census(const QImage &picture);

// A picture that is one flat colour (a black, blank or unpainted area) has nothing drawn in it.
bool isFlat(const ColourCensus &c);
// The census of `global` on the screen once it is not one flat colour, or the last look when it
// stays flat: a page can be shown before its first paint reaches the screen.
ColourCensus censusOncePainted(const QRect &global);
// Drawn content: more than one colour, and not only `background`.
bool showsContentOn(const ColourCensus &c, const QColor &background);

// WCAG contrast ratio of two colours (1 to 21).
double contrastRatio(const QColor &a, const QColor &b);
// The highest contrast of any colour of the picture with `background`: how well its darkest or
// lightest marks (text, icons) stand out.
double strongestContrast(const ColourCensus &c, const QColor &background);

// Writes the picture next to the test's output for a failure report; returns its path.
QString keepPicture(const QImage &picture, const QString &name);

} // namespace tarnwick::test
