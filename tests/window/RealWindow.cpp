#include "RealWindow.h"

#include "ApplicationStart.h"
#include "WindowTestPaths.h"
#include "common/TestEnvironment.h"
#include "core/base/SpUtil.h"
#include "core/lists/TaskListModel.h"
#include "core/me/WelcomeState.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/entry/EntryPanelTextField.h"
#include "ui/entry/MyInputWidget.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QStyleHints>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarnwick::test {

namespace {

// One call of xdotool, which sends its input through the XTest extension and returns once the
// X server has it. The window's event loop runs meanwhile, as it would while a hand moves the
// mouse: a press is handled while the button is still down, so what it starts (a window move
// by the window manager, a drag) sees the motion and the release that follow it.
void xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    const bool ended = process.waitForStarted(10000)
        && waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10000);
    if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "xdotool " << arguments.join(QLatin1Char(' ')).toStdString()
                      << " failed: " << process.readAllStandardError().toStdString()
                      << process.errorString().toStdString();
    }
}

QString number(int value)
{
    return QString::number(value);
}

QString buttonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return QStringLiteral("3");
    case Qt::MiddleButton:
        return QStringLiteral("2");
    case Qt::BackButton:
        return QStringLiteral("8");
    default:
        return QStringLiteral("1");
    }
}

bool windowIsUp(MainWindow *window)
{
    QWindow *handle = window->windowHandle();
    return window->isVisible() && handle && handle->isExposed() && QGuiApplication::focusWindow() == handle;
}

} // namespace

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    return processEventsUntil(condition, timeoutMs);
}

MainWindow *startWindow(const WindowStart &options)
{
    static MainWindow *started = nullptr;
    static WindowStart startedAs;
    if (started) {
        const bool same = startedAs.returning == options.returning && startedAs.size == options.size
            && !startedAs.prepareProfile && !options.prepareProfile;
        return same ? started : nullptr;
    }
    startedAs = options;
    QCoro::waitFor(SpUtil::init());
    if (options.returning) {
        // What a first start leaves behind that decides how the next one starts.
        for (int n = 1; n <= 8; ++n) {
            QCoro::waitFor(SpUtil::putBool(WelcomeState::key(n), true));
        }
    }
    if (options.prepareProfile) {
        options.prepareProfile();
    }
    started = ApplicationStart::start(false).window;
    // The window appears from the event loop, as in the application.
    EXPECT_TRUE(waitUntil([] { return windowIsUp(started); }, 30000))
        << "the window did not come up and take focus";
    if (options.size.isValid() && started->size() != options.size) {
        started->resize(options.size);
        EXPECT_TRUE(waitUntil([&] { return started->size() == options.size; }));
    }
    // Painted: something other than one colour on the screen where the window is.
    EXPECT_FALSE(isFlat(censusOncePainted(globalRect(started)))) << "the window was never painted";
    return started;
}

QWidget *welcomeControl(MainWindow *window)
{
    // The forward button of pages 1 to 3, the first theme card of page 4 (the default theme
    // stays), "跳过" of pages 7 and 8 (nothing is created).
    for (const QString &name : { QStringLiteral("welcomeNext"), QStringLiteral("welcomeThemeCard0"),
             QStringLiteral("welcomeSkip") }) {
        if (QWidget *w = findShown<QWidget>(window, name)) {
            return w;
        }
    }
    return nullptr;
}

IndexPage *passWelcomePages(MainWindow *window, QList<QPoint> *pressedAt, QList<QImage> *pagesSeen)
{
    for (int page = 0; page < 10; ++page) {
        QWidget *next = nullptr;
        const bool ready = waitUntil([&] {
            if (findShown<IndexPage>(window)) {
                return true;
            }
            next = welcomeControl(window);
            return next != nullptr;
        });
        if (!ready) {
            ADD_FAILURE() << "neither a welcome page nor the workspace showed";
            return nullptr;
        }
        if (IndexPage *index = findShown<IndexPage>(window)) {
            return index;
        }
        QPointer<QWidget> pressed(next);
        if (pressedAt) {
            pressedAt->append(next->mapToGlobal(next->rect().center()));
        }
        if (pagesSeen) {
            pagesSeen->append(grabSteadyScreen(globalRect(window)));
        }
        click(next);
        if (!waitUntil([&] { return !pressed || !pressed->isVisible(); })) {
            ADD_FAILURE() << "a click did not leave the welcome page";
            return nullptr;
        }
    }
    ADD_FAILURE() << "the welcome pages did not end";
    return nullptr;
}

QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QRect shownRect(const QWidget *widget, const QWidget *within)
{
    QRect r(widget->mapTo(within, QPoint(0, 0)), widget->size());
    for (const QWidget *p = widget->parentWidget(); p && p != within; p = p->parentWidget()) {
        r &= QRect(p->mapTo(within, QPoint(0, 0)), p->size());
    }
    return r;
}

QAction *shownMenuAction(const QWidget *window, const QString &text)
{
    for (QMenu *menu : window->findChildren<QMenu *>(QStringLiteral("secondaryTapMenu"))) {
        if (!menu->isVisible()) {
            continue;
        }
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
    }
    return nullptr;
}

void clickMenuAction(QAction *action)
{
    for (QObject *owner : action->associatedObjects()) {
        auto *menu = qobject_cast<QMenu *>(owner);
        if (menu && menu->isVisible()) {
            clickAt(menu->mapToGlobal(menu->actionGeometry(action).center()));
            return;
        }
    }
    ADD_FAILURE() << "the action's menu is not shown";
}

::testing::AssertionResult sendThroughEntryPanel(
    MainWindow *window, const QWidget *addButton, const QString &text)
{
    if (!addButton) {
        return ::testing::AssertionFailure() << "no add button";
    }
    click(addButton);
    MyInputWidget *panel = nullptr;
    if (!waitUntil(
            [&] { return (panel = findShown<MyInputWidget>(window)) && panel->titleField()->hasFocus(); })) {
        return ::testing::AssertionFailure() << "the entry panel did not open with the caret in its title";
    }
    typeText(text);
    if (!waitUntil([&] { return panel->titleField()->toPlainText().contains(text); })) {
        return ::testing::AssertionFailure() << "typed text did not arrive in the entry panel";
    }
    click(panel->sendButton());
    return ::testing::AssertionSuccess();
}

TaskListWidget *shownTaskList(MainWindow *window)
{
    TaskListWidget *list = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        list = findShown<TaskListWidget>(window);
        return list && list->page() == 3 && list->model()->rowCount() > 0;
    })) << "the task list shows no rows";
    return list;
}

int rowOfTask(const TaskListModel *model, const QString &title)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const TodoWithCategory *task = model->taskAt(row);
        if (task && (title.isEmpty() || task->todo.title.contains(title))) {
            return row;
        }
    }
    return -1;
}

QPoint rowTitlePoint(TaskListWidget *list, int row)
{
    const QRect rect = list->list()->rowsView()->visualRect(list->model()->index(row, 0));
    return list->list()->rowsView()->viewport()->mapToGlobal(
        QPoint(rect.left() + rect.width() / 2, rect.center().y()));
}

TaskDetailPage *openFirstTask(MainWindow *window)
{
    TaskListWidget *list = shownTaskList(window);
    const int row = list ? rowOfTask(list->model()) : -1;
    if (row < 0) {
        ADD_FAILURE() << "no task to open";
        return nullptr;
    }
    clickAt(rowTitlePoint(list, row));
    TaskDetailPage *detail = nullptr;
    if (!waitUntil([&] { return (detail = findShown<TaskDetailPage>(window)) && detail->item(); })) {
        ADD_FAILURE() << "the task's detail did not open";
        return nullptr;
    }
    return detail;
}

void scrollIntoView(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->ensureWidgetVisible(widget);
            return;
        }
    }
}

QRect steadyGlobalRect(const QWidget *widget)
{
    QRect last;
    int steadyTurns = 0;
    QElapsedTimer steadySince;
    waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect now = globalRect(widget);
        if (now != last) {
            steadyTurns = 0;
            steadySince.start();
        }
        ++steadyTurns;
        last = now;
        return steadyTurns >= 3 && steadySince.elapsed() >= 60;
    });
    return last;
}

void moveMouse(QPoint global)
{
    xdotool({ QStringLiteral("mousemove"), number(global.x()), number(global.y()) });
}

void turnWheel(QPoint global, int notches)
{
    // X sends each notch of a wheel as a click of button 5 (towards the user) or 4.
    xdotool({ QStringLiteral("mousemove"), number(global.x()), number(global.y()), QStringLiteral("click"),
        QStringLiteral("--repeat"), number(std::abs(notches)), QStringLiteral("--delay"),
        QStringLiteral("30"), notches > 0 ? QStringLiteral("5") : QStringLiteral("4") });
}

void clickAt(QPoint global, Qt::MouseButton button)
{
    // Two clicks at one spot within the double-click time are a double click to the application
    // (the welcome pages take it as one click, as they should for a user): a new click there waits
    // until that time has passed, as a person reading the page before pressing would.
    static QElapsedTimer lastClick;
    static QPoint lastAt;
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50;
    if (lastClick.isValid() && (global - lastAt).manhattanLength() <= 16 && lastClick.elapsed() < interval) {
        QDeadlineTimer pause(interval - lastClick.elapsed());
        waitUntil([&] { return pause.hasExpired(); });
    }
    xdotool({ QStringLiteral("mousemove"), number(global.x()), number(global.y()), QStringLiteral("click"),
        buttonNumber(button) });
    // Timed from when the click was sent: on a loaded machine the tool itself may take a while to
    // start, and a click it sends late is still the one the next waits for.
    lastClick.start();
    lastAt = global;
}

void click(const QWidget *widget)
{
    click(widget, widget->rect().center());
}

void click(const QWidget *widget, QPoint local)
{
    // Where a widget is on screen is known only once the layouts waiting in the event queue
    // have run: a window that has just come up still places its panes, and a position read
    // before that is not where the widget is drawn by the time the click arrives.
    steadyGlobalRect(widget);
    clickAt(widget->mapToGlobal(local));
}

void doubleClickAt(QPoint global)
{
    xdotool({ QStringLiteral("mousemove"), number(global.x()), number(global.y()), QStringLiteral("click"),
        QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"),
        QStringLiteral("1") });
}

void dragFromTo(QPoint from, QPoint to)
{
    // Each step is its own call with the event loop running between them: the window handles
    // the press while the button is down, and whoever took the drag over (the window manager,
    // for a move) has it before the motion comes.
    const auto settle = [] {
        QDeadlineTimer pause(120);
        waitUntil([&] { return pause.hasExpired(); });
    };
    xdotool({ QStringLiteral("mousemove"), number(from.x()), number(from.y()) });
    settle();
    xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
    settle();
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
        const QPoint at = from + (to - from) * i / kSteps;
        xdotool({ QStringLiteral("mousemove"), number(at.x()), number(at.y()) });
    }
    settle();
    xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
}

void typeText(const QString &text)
{
    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("--"),
        text });
}

void composeText(const QString &text, const QString &reading)
{
    QObject *target = QGuiApplication::focusObject();
    ASSERT_NE(target, nullptr) << "no widget has the focus to take the text";
    // Each letter of the reading shows as it is typed, with the caret after it; the choice of a
    // candidate then replaces the reading by the characters.
    for (qsizetype n = 1; n <= reading.size(); ++n) {
        QInputMethodEvent composing(reading.left(n),
            { QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(n), 1, QVariant()) });
        QCoreApplication::sendEvent(target, &composing);
        QCoreApplication::processEvents();
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(target, &commit);
    QCoreApplication::processEvents();
}

void pressKeys(const QStringList &keys)
{
    xdotool(QStringList {
                QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("--") }
        + keys);
}

QImage grabScreen(const QRect &global)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Window 0 is the root window: the screen as the X server shows it.
    return screen->grabWindow(0, global.x(), global.y(), global.width(), global.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

double shareAlike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull()) {
        return 0;
    }
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    qint64 alike = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            // The four lowest bits of a channel are anti-aliasing, not a difference.
            alike += (p[x] & 0x00f0f0f0) == (q[x] & 0x00f0f0f0);
        }
    }
    return double(alike) / (qint64(first.width()) * first.height());
}

QImage grabSteadyScreen(const QRect &global)
{
    QImage last;
    waitUntil([&] {
        const QImage now = grabScreen(global);
        const bool steady = now == last;
        last = now;
        return steady;
    });
    return last;
}

double ColourCensus::shareNear(const QColor &colour, int tolerance) const
{
    if (image.isNull() || image.width() * image.height() == 0) {
        return 0;
    }
    qint64 near = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if (std::abs(qRed(p) - colour.red()) <= tolerance
                && std::abs(qGreen(p) - colour.green()) <= tolerance
                && std::abs(qBlue(p) - colour.blue()) <= tolerance) {
                ++near;
            }
        }
    }
    return double(near) / (qint64(image.width()) * image.height());
}

ColourCensus census(const QImage &picture)
{
    ColourCensus c;
    c.image = picture.convertToFormat(QImage::Format_RGB32);
    if (c.image.isNull() || c.image.width() * c.image.height() == 0) {
        return c;
    }
    QHash<QRgb, qint64> counts;
    QHash<QRgb, QRgb> example;
    for (int y = 0; y < c.image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(c.image.constScanLine(y));
        for (int x = 0; x < c.image.width(); ++x) {
            // The three lowest bits of a channel are anti-aliasing and dithering, not a colour.
            const QRgb key = line[x] & 0x00f8f8f8;
            if (++counts[key] == 1) {
                example.insert(key, line[x]);
            }
        }
    }
    c.distinct = static_cast<int>(counts.size());
    qint64 best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            c.dominant = QColor::fromRgb(example.value(it.key()));
        }
    }
    c.dominantShare = double(best) / (qint64(c.image.width()) * c.image.height());
    return c;
}

ColourCensus censusOncePainted(const QRect &global)
{
    ColourCensus seen;
    waitUntil([&] {
        seen = census(grabScreen(global));
        return !isFlat(seen);
    });
    return seen;
}

bool isFlat(const ColourCensus &c)
{
    return c.distinct <= 1 || c.dominantShare > 0.998;
}

bool showsContentOn(const ColourCensus &c, const QColor &background)
{
    // Most of an area is its background; the rest is what is drawn on it.
    const double onBackground = c.shareNear(background);
    return !isFlat(c) && onBackground > 0.4 && onBackground < 0.995;
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double strongestContrast(const ColourCensus &c, const QColor &background)
{
    double best = 1;
    QSet<QRgb> seen;
    for (int y = 0; y < c.image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(c.image.constScanLine(y));
        for (int x = 0; x < c.image.width(); ++x) {
            if (!seen.contains(line[x])) {
                seen.insert(line[x]);
                best = std::max(best, contrastRatio(QColor::fromRgb(line[x]), background));
            }
        }
    }
    return best;
}

QString keepPicture(const QImage &picture, const QString &name)
{
    const QString dir = QStringLiteral(TARNWICK_WINDOW_PICTURE_DIR);
    QDir().mkpath(dir);
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString test = info ? QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
            + QString::fromLatin1(info->name()) + QLatin1Char('-')
                              : QString();
    // A parameterised suite is named "Instance/Suite": one file name all the same.
    const QString path = dir + QLatin1Char('/') + QString(test).replace(QLatin1Char('/'), QLatin1Char('-'))
        + name + QStringLiteral(".png");
    picture.save(path);
    return path;
}

} // namespace tarnwick::test
