// Taking a picture of one screen: clearing away the previous one, bringing the screen up and
// waiting on what the window shows (never on a fixed time) until it is the named screen, its
// content is there and nothing moves any more.
#include "ScreenshotRegistry.h"

#include "FastAnimations.h"

#include "common/TestEnvironment.h"
#include "core/base/ProviderContainer.h"
#include "core/db/Database.h"
#include "core/shell/PageIndex.h"
#include "core/shell/ThemeInfo.h"
#include "core/toolkit/GenerateUtil.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/ToastCard.h"
#include "ui/toolkit/ToastPresenter.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QCursor>
#include <QElapsedTimer>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

namespace tarnwick::shots {

namespace {

// The longest entrance or transition of a view; anything slower is part of what is shown.
constexpr int kLongestEntranceMs = 1500;
// A timer of the application set for less than this is part of how a screen comes up; longer
// ones (a poll, the end of a sync, a sound's longest run) belong to the screen once it is up.
constexpr qint64 kLongestSettleMs = 1000;

// Lets the work started so far end: see test::settleStores.
void settleWork()
{
    try {
        test::settleStores(1);
    } catch (...) {
        // A picture of a database that cannot be opened: there is no such work to wait for.
    }
}

// A pop-up menu or list shown as a window of its own over the main window.
QWidget *shownPopup(const QWidget *window)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != window && top->isVisible() && (top->windowFlags() & Qt::Popup) == Qt::Popup) {
            return top;
        }
    }
    return nullptr;
}

QString classOf(const QObject *object)
{
    const QString name = QString::fromLatin1(object->metaObject()->className());
    return name.section(QStringLiteral("::"), -1);
}

// Whether `widget` is, or is inherited from, the class named `name`. It is asked of every widget
// shown, many times a second while a picture comes up: it compares the names where they are.
bool isOfClass(const QObject *widget, QStringView name)
{
    for (const QMetaObject *m = widget->metaObject(); m; m = m->superClass()) {
        const QLatin1StringView className(m->className());
        const qsizetype colons = className.lastIndexOf(QLatin1StringView("::"));
        if ((colons < 0 ? className : className.sliced(colons + 2)) == name) {
            return true;
        }
    }
    return false;
}

bool isShownAs(QWidget *w, const QString &shows)
{
    return w->isVisible() && (w->objectName() == shows || isOfClass(w, shows));
}

// The first widget under `object` (in the order of findChildren) shown as `shows` names.
QWidget *shownUnder(const QObject *object, const QString &shows)
{
    for (QObject *child : object->children()) {
        if (child->isWidgetType() && isShownAs(static_cast<QWidget *>(child), shows)) {
            return static_cast<QWidget *>(child);
        }
        if (QWidget *found = shownUnder(child, shows)) {
            return found;
        }
    }
    return nullptr;
}

// The widget `shows` names inside `view` (the view itself included), shown on screen.
QWidget *shownIn(QWidget *view, const QString &shows)
{
    if (!view || shows.isEmpty()) {
        return nullptr;
    }
    return isShownAs(view, shows) ? view : shownUnder(view, shows);
}

bool runsShort(const QAbstractAnimation *a)
{
    return a->state() == QAbstractAnimation::Running && a->loopCount() != -1 && a->duration() >= 0
        && a->duration() < kLongestEntranceMs;
}

// Whether a short animation runs under `object` (its children, theirs and so on) or, where
// `inScenes`, under the items of a scene a view under it shows: they are no children of the view.
// One walk of the objects, as it is asked many times a second while a picture comes up.
bool runsShortUnder(const QObject *object, bool inScenes)
{
    for (const QObject *child : object->children()) {
        if (const auto *animation = qobject_cast<const QAbstractAnimation *>(child)) {
            if (runsShort(animation)) {
                return true;
            }
        } else if (const auto *view = qobject_cast<const QGraphicsView *>(child);
                   inScenes && view && view->isVisible() && view->scene()) {
            for (QGraphicsItem *item : view->scene()->items()) {
                if (const QGraphicsObject *object = item->toGraphicsObject(); object && runsShortUnder(object, false)) {
                    return true;
                }
            }
        }
        if (runsShortUnder(child, inScenes)) {
            return true;
        }
    }
    return false;
}

// A short animation still running anywhere in the window or its pop-up `popup` (a dialog fading
// in, a sheet rising, a page sliding, a theme cross-fade), or in the scenes they show (a chart's
// bars and slices). Endless ones (spinners) and slow ones (a message card's time running out) go
// on for as long as what they show is there.
bool somethingMoves(const QWidget *window, const QWidget *popup)
{
    return runsShortUnder(window, true) || (popup && runsShortUnder(popup, true));
}

// The view on top (see topView), with the pop-up shown now.
QWidget *topViewUnder(const ShotContext &c, QWidget *popup)
{
    if (popup) {
        return popup;
    }
    if (ModalHost *host = ModalHost::of(c.window)) {
        if (ModalLayer *layer = host->topLayer()) {
            return layer->panel();
        }
        if (QWidget *loading = host->loadingOverlay(); loading && loading->isVisible()) {
            return loading;
        }
    }
    return c.page();
}

} // namespace

QWidget *ShotContext::page() const
{
    QWidget *page = navigator ? navigator->currentPage() : nullptr;
    return page ? page : static_cast<QWidget *>(window);
}

QWidget *ShotContext::place(QWidget *widget, const QRect &geometry)
{
    widget->setParent(page());
    widget->setGeometry(geometry);
    widget->show();
    widget->raise();
    placed << widget;
    return widget;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    return test::processEventsUntil(done, timeoutMs);
}

void setDarkMode(bool dark)
{
    auto &theme = globalProviderContainer().read(themeInfoProvider);
    const int mode = dark ? static_cast<int>(ThemeMode::dark) : static_cast<int>(ThemeMode::light);
    if (theme.value().themeModeInt != mode) {
        QCoro::waitFor(theme.setThemeMode(mode));
    }
}

void showWorkspacePage(ShotContext &c, PageIndex page)
{
    auto &pages = globalProviderContainer().read(pageIndexProvider);
    const int before = pages.value();
    pages.savePageIndex(static_cast<int>(page));
    c.afterwards([before] { globalProviderContainer().read(pageIndexProvider).savePageIndex(before); });
}

QWidget *topView(const ShotContext &c)
{
    return topViewUnder(c, shownPopup(c.window));
}

void resetShot(ShotContext &c)
{
    while (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    // Each picture draws the same random choices (a new tag's colour, a month's header, an input's
    // hint, a chart's colours), whichever pictures drew some before it.
    static QRandomGenerator random;
    random.seed(55);
    GenerateUtil::drawRandomFrom(&random);
    for (auto &cleanup : c.cleanups) {
        cleanup();
    }
    c.cleanups.clear();
    if (ModalHost *host = ModalHost::of(c.window)) {
        const QList<ModalLayer *> layers = host->layers();
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            (*it)->dismiss();
        }
    }
    if (ToastPresenter *toasts = ToastPresenter::of(c.window)) {
        for (ToastCard *card : toasts->cards()) {
            delete card;
        }
        toasts->dismissLoading();
    }
    for (const QPointer<QWidget> &w : std::as_const(c.placed)) {
        delete w.data();
    }
    c.placed.clear();
    // Back to the workspace as it was: the pages pushed over it go; it is built again only where
    // a picture replaced it (rebuilding costs a third of a second of entrances per picture, and
    // each picture puts back what it changed).
    while (c.navigator->depth() > 1) {
        c.navigator->pop();
    }
    if (c.navigator->currentPath() != QStringLiteral("/")) {
        c.navigator->go(QStringLiteral("/"));
    }
    // The window is the active one for every picture, as for a user who works in it (a menu or
    // a popup may have taken that from it): focus and the caret are drawn the same way each time.
    if (QApplication::activeWindow() != c.window) {
        c.window->activateWindow();
        waitFor([&c] { return QApplication::activeWindow() == c.window; }, 1000);
    }
    // The pointer rests outside the window and nothing has the keyboard focus, as for a user who
    // comes back to the window: a row is not pictured hovered, nor a field with its caret,
    // because an earlier picture clicked there.
    QCursor::setPos(c.window->frameGeometry().topLeft() - QPoint(100, 100));
    if (QWidget *focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    // Pages closed here, outside any event handler, wait for an event loop that never runs in
    // this process: they go now, as the application's loop deletes them, so that none is left
    // behind to be found or to go on asking its server.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Its entrance may still be under way: the next picture waits for every animation anyway.
    waitFor([&c] {
        for (IndexPage *index : c.window->findChildren<IndexPage *>()) {
            if (index->isVisible()) {
                return true;
            }
        }
        return false;
    });
    // What the clean-ups put back has come back (a list asked again for its tasks), before the
    // next picture opens anything from it.
    settleWork();
    waitFor([] { return pendingProductTimers(kLongestSettleMs) == 0 && detail::workerCallsInFlight.load() == 0; });
}

QString waitUntilShown(ShotContext &c, const Screen &screen, int timeoutMs)
{
    if (screen.shows.isEmpty()) {
        return QStringLiteral("the registry does not say what this picture shows");
    }
    QString problem;
    const auto settled = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget *popup = shownPopup(c.window);
        QWidget *top = topViewUnder(c, popup);
        QWidget *found = shownIn(top, screen.shows);
        // Message cards lie above everything, whatever is open.
        for (ToastCard *card : c.window->findChildren<ToastCard *>(QString(), Qt::FindDirectChildrenOnly)) {
            found = found ? found : shownIn(card, screen.shows);
        }
        if (!found) {
            problem = QStringLiteral("shows %1 on top instead of %2")
                          .arg(top ? classOf(top) + u'#' + top->objectName() : QStringLiteral("nothing"),
                              screen.shows);
            return false;
        }
        problem = screen.lacks ? screen.lacks(found) : QString();
        if (!problem.isEmpty()) {
            return false;
        }
        if (somethingMoves(c.window, popup)) {
            problem = QStringLiteral("still moving");
            return false;
        }
        // What a page does a moment after it shows (the focus given to a field, a debounced
        // query) runs from a timer of the application's clock: it has run when none is left.
        if (const int timers = pendingProductTimers(kLongestSettleMs)) {
            problem = QStringLiteral("%1 timers of the application still to fire").arg(timers);
            return false;
        }
        // What the page asked of the database has come back.
        if (const int calls = detail::workerCallsInFlight.load()) {
            problem = QStringLiteral("%1 answers of the database still to come").arg(calls);
            return false;
        }
        return true;
    };
    QElapsedTimer still;
    const bool shown = waitFor(
        [&] {
            if (!settled()) {
                still.invalidate();
                return false;
            }
            // What no count shows (work on another thread, an item of a chart scene starting to
            // move) has begun by a little more than a frame after the last change.
            if (!still.isValid()) {
                still.start();
            }
            return still.elapsed() >= 60;
        },
        timeoutMs);
    if (shown) {
        return QString();
    }
    return problem;
}

namespace {
// What goes on moving or runs out slowly (a spinner, a turning cover, a message card's time) is
// pictured at its start, not wherever the time the pictures took left it: a message card's bar,
// sped up with every animation, would even have run out before its card goes.
void holdStill(const QList<const QObject *> &roots)
{
    for (const QObject *root : roots) {
        for (QAbstractAnimation *a : root->findChildren<QAbstractAnimation *>()) {
            if (a->loopCount() == -1 || a->duration() < 0 || a->duration() >= kLongestEntranceMs) {
                a->setCurrentTime(0);
            }
        }
    }
}

QImage drawWindow(QWidget *window)
{
    QList<const QObject *> roots { window };
    QWidget *popup = shownPopup(window);
    if (popup) {
        roots << popup;
    }
    holdStill(roots);
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    if (popup) {
        painter.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    return image;
}
} // namespace

QImage windowPicture(QWidget *window)
{
    // Drawing asks for what a view shows only when drawn (a row's parent title, a picture): the
    // picture is the window once two drawings in a row come out the same, the second drawn after
    // what the first asked for has come (and a few frames later, for what moves unseen).
    QImage image = drawWindow(window);
    for (int look = 0; look < 10; ++look) {
        waitFor([] { return false; }, 30);
        settleWork();
        QImage again = drawWindow(window);
        if (again == image) {
            break;
        }
        image = std::move(again);
    }
    return image;
}

} // namespace tarnwick::shots
