/*
 * Keeps the stack of open pages and shows them by route. pushNamed() and go() look up a route and
 * hand it to open(), which builds the page, puts it into the stacked layout or into a Barrier
 * overlay with a slide or fade, and adds an entry; pop() takes off the last entry, while go()
 * first clears them all. open() and pop() finish with restack(), which settles what is visible and
 * in what order, and then emit routeChanged. The first entry sits in the stacked layout and pop()
 * refuses to remove it, so a page remains.
 */
#include "ui/shell/Navigator.h"

#include "core/base/LogUtil.h"
#include "core/shell/PackageUtil.h"
#include "core/toolkit/CaptionGeometry.h"
#include "ui/shell/ThemeController.h"
#include "ui/toolkit/LeaveGesture.h"
#include "ui/toolkit/RealWindowButtons.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QUrl>
#include <QUrlQuery>

namespace tarnwick {

namespace {
// The dimmed area around a drawer or fade page; a tap on it closes the page.
class Barrier : public QWidget
{
public:
    Barrier(QColor color, bool dismissible, std::function<void()> dismiss, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
        , m_dismissible(dismissible)
        , m_dismiss(std::move(dismiss))
    {
        // Mouse events on the dimmed area stop here instead of going on to the main window, which
        // answers presses and double clicks in its top strip.
        setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (m_dismissible && event->button() == Qt::LeftButton && m_dismiss) {
            m_dismiss();
        }
    }

private:
    QColor m_color;
    bool m_dismissible;
    std::function<void()> m_dismiss;
};

QWidget *errorPage(const QString &message)
{
    auto *label = new QLabel(message);
    // The message contains the requested location, which must appear as typed and not be read as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
} // namespace

Navigator::Navigator(std::vector<RouteDef> routes, QWidget *parent)
    : QWidget(parent)
    , m_routes(std::move(routes))
    , m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
}

// The result points into m_routes and is kept in the entries, so that vector must not change while
// pages are open.
const RouteDef *Navigator::findByName(const QString &name) const
{
    for (const RouteDef &r : m_routes) {
        if (r.name == name) {
            return &r;
        }
    }
    return nullptr;
}

const RouteDef *Navigator::findByPath(const QString &path) const
{
    for (const RouteDef &r : m_routes) {
        if (r.path == path) {
            return &r;
        }
    }
    return nullptr;
}

// Gives null when there is no global context or it is not a navigator, so callers have to test the
// result.
Navigator *Navigator::root()
{
    return qobject_cast<Navigator *>(PackageUtil::globalContext());
}

// A share of the window up to a cap. A left drawer takes 320 of 400 but 350 of 1000; a right
// drawer takes 360 of 600 but 450 of 1000. Other transitions use the full width.
double Navigator::drawerWidth(RouteTransition transition, double windowWidth)
{
    if (transition == RouteTransition::leftDrawer) {
        return std::min(0.8 * windowWidth, 350.0);
    }
    if (transition == RouteTransition::rightDrawer) {
        return std::min(0.6 * windowWidth, 450.0);
    }
    return windowWidth;
}

void Navigator::logRoute(const QString &path)
{
    // Every route is top level, so the matched path and the full path are the same pattern.
    LogUtil::d(QStringLiteral("Current route: path-") + path + QStringLiteral(", fullPath-") + path);
}

bool Navigator::pushNamed(const QString &name, const QMap<QString, QString> &query, const QVariant &extra)
{
    const RouteDef *route = findByName(name);
    if (!route) {
        LogUtil::w(QStringLiteral("no route named ") + name);
        return false;
    }
    open(route, RouteArgs { query, extra }, route->path);
    return true;
}

void Navigator::go(const QString &location)
{
    const QUrl url(location);
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    while (!m_entries.empty()) {
        Entry e = m_entries.back();
        m_entries.pop_back();
        // The page of an overlay is its child and is deleted with it, which also clears e.page;
        // the branch below is therefore left for pages in the stacked layout.
        delete e.overlay.data();
        if (e.page) {
            m_stack->removeWidget(e.page);
            e.page->deleteLater();
        }
    }
    const RouteDef *route = findByPath(path);
    if (!route) {
        logRoute(path);
        QWidget *page = errorPage(QStringLiteral("no routes for location: ") + location);
        m_stack->addWidget(page);
        m_stack->setCurrentWidget(page);
        // The error page has no route, so currentPath() is empty while it is on top.
        m_entries.push_back(Entry { nullptr, page, nullptr });
        Q_EMIT routeChanged(path);
        return;
    }
    RouteArgs args;
    const QUrlQuery query(url);
    // The query is not part of the route match: "/x?a=1" looks for the path "/x" and passes a = 1.
    // When a key is repeated, its last value wins.
    for (const auto &[k, v] : query.queryItems(QUrl::FullyDecoded)) {
        args.query.insert(k, v);
    }
    open(route, args, path);
}

void Navigator::open(const RouteDef *route, const RouteArgs &args, const QString &path)
{
    logRoute(route->path);
    QWidget *page = route->build(args);
    Entry entry { route, page, nullptr };
    // The first page goes into the stacked layout whatever its transition, as there is nothing
    // beneath it to dim or slide over.
    if (route->transition == RouteTransition::plain || m_entries.empty()) {
        m_stack->addWidget(page);
    } else {
        const bool dark = ThemeController::instance().current().dark();
        const bool drawer = route->transition == RouteTransition::leftDrawer
            || route->transition == RouteTransition::rightDrawer;
        QColor barrier(Qt::transparent);
        if (route->transition == RouteTransition::fade) {
            // Alpha is the first byte: 0x73 is 115 of 255, about 45% black, and the 0x1A used for
            // drawers in the dark theme is 26 of 255, about 10% white.
            barrier = QColor::fromRgba(0x73000000);
        } else if (drawer) {
            barrier = QColor::fromRgba(dark ? 0x1AFFFFFF : 0x73000000);
        }
        auto *overlay = new Barrier(
            barrier, route->transition != RouteTransition::fullFade, [this] { pop(); }, this);
        page->setParent(overlay);
        page->setAutoFillBackground(true);
        entry.overlay = overlay;
        // Has to come before the animation, which takes the page's laid out position as its end
        // point.
        layoutOverlay(entry);
        // setParent() hid the page, so it needs its own show(); the overlay around it is made
        // visible by restack().
        page->show();
        if (drawer) {
            auto *slide = new QPropertyAnimation(page, "pos", page);
            const QPoint end = page->pos();
            // The page starts one page width outside its place: a left drawer 320 wide slides from
            // x = -320 to 0, a right one 450 wide in a window of 1000 from x = 1000 to 550.
            const int from = route->transition == RouteTransition::leftDrawer ? end.x() - page->width()
                                                                              : end.x() + page->width();
            slide->setStartValue(QPoint(from, end.y()));
            slide->setEndValue(end);
            slide->setDuration(300);
            slide->setEasingCurve(QEasingCurve::InOutCubic);
            slide->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            auto *effect = new QGraphicsOpacityEffect(overlay);
            overlay->setGraphicsEffect(effect);
            auto *fade = new QPropertyAnimation(effect, "opacity", overlay);
            fade->setStartValue(0.0);
            fade->setEndValue(1.0);
            fade->setDuration(route->transition == RouteTransition::fade ? 500 : 300);
            // Once opaque, the overlay no longer needs the effect, which would keep drawing the
            // whole page through an offscreen image. Setting nullptr also deletes it.
            connect(fade, &QPropertyAnimation::finished, overlay,
                [overlay] { overlay->setGraphicsEffect(nullptr); });
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    m_entries.push_back(entry);
    restack();
    Q_EMIT routeChanged(path);
}

bool Navigator::pop()
{
    if (m_entries.size() <= 1) {
        return false;
    }
    Entry e = m_entries.back();
    m_entries.pop_back();
    if (e.overlay) {
        // Hidden at once but deleted later, because the call can come from this barrier's own
        // mouse press or from a button on its page, which are still running.
        e.overlay->hide();
        e.overlay->deleteLater();
    } else if (e.page) {
        m_stack->removeWidget(e.page);
        e.page->deleteLater();
    }
    restack();
    Q_EMIT routeChanged(currentPath());
    return true;
}

void Navigator::restack()
{
    // The top plain page covers the window: the drawers and fade pages under it (a side page
    // opened from the side drawer) are hidden, so they neither show through a page that paints
    // no background of its own nor take its clicks, and come back as they were when it goes.
    // Those above it lie over it in the order they were opened.
    auto top = m_entries.end();
    // Finds the last entry without an overlay. With main page, drawer, side page and fade page
    // open in that order, it is the side page: the drawer gets hidden and the fade page raised.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (!it->overlay && it->page) {
            top = it;
        }
    }
    if (top != m_entries.end()) {
        m_stack->setCurrentWidget(top->page);
        top->page->raise();
    }
    // If no plain page is left, there is nothing to cover the overlays and all of them are shown.
    bool above = top == m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it == top) {
            above = true;
        } else if (it->overlay) {
            it->overlay->setVisible(above);
            if (above) {
                it->overlay->raise();
            }
        }
    }
}

// Also called by the main window for keys that reach it with no control focused. False means the
// key was not used, which includes any key while only the first page is open.
bool Navigator::leaveByKey(QKeyEvent *event)
{
    if (!isLeaveGesture(event) || depth() <= 1) {
        return false;
    }
    event->accept();
    // The page's own back or close control knows how its page ends (an open item closed with
    // it, a result handed back); without one the page simply goes.
    if (auto *button = qobject_cast<QAbstractButton *>(shownLeaveControl(currentPage()))) {
        // The click replaces pop() and does not precede it: the control closes the page itself,
        // and a second pop() would take the page beneath as well.
        button->click();
    } else {
        pop();
    }
    return true;
}

void Navigator::keyPressEvent(QKeyEvent *event)
{
    if (!leaveByKey(event)) {
        QWidget::keyPressEvent(event);
    }
}

// Gives the path of the route on top, without its query.
QString Navigator::currentPath() const
{
    if (m_entries.empty() || !m_entries.back().route) {
        return QString();
    }
    return m_entries.back().route->path;
}

QWidget *Navigator::currentPage() const
{
    return m_entries.empty() ? nullptr : m_entries.back().page.data();
}

void Navigator::layoutOverlay(const Entry &entry)
{
    // Entries without an overlay are sized by the stacked layout.
    if (!entry.overlay || !entry.page || !entry.route) {
        return;
    }
    entry.overlay->setGeometry(rect());
    const double w = drawerWidth(entry.route->transition, width());
    switch (entry.route->transition) {
    case RouteTransition::leftDrawer:
        entry.page->setGeometry(0, 0, qRound(w), height());
        break;
    case RouteTransition::rightDrawer:
        entry.page->setGeometry(width() - qRound(w), 0, qRound(w), height());
        break;
    case RouteTransition::fade: {
        // The entry panel keeps its own size, centred.
        const QSize hint = entry.page->sizeHint().boundedTo(size());
        // A page without a usable size hint gets 60% of the navigator in both directions, for
        // example 600 x 480 of 1000 x 800.
        const QSize s = hint.isValid() && !hint.isEmpty() ? hint : size() * 0.6;
        const QRect centred(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
        const QRect caption = RealWindowButtons::areaIn(window());
        // The caption buttons' area is in window coordinates and is shifted into the navigator's
        // own before the panel is kept clear of it; an empty area is passed on as it is.
        entry.page->setGeometry(CaptionGeometry::keepOut(
            centred, size(), caption.isEmpty() ? caption : caption.translated(-mapTo(window(), QPoint(0, 0)))));
        break;
    }
    default:
        entry.page->setGeometry(rect());
    }
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the overlays, so they follow the size here. Hidden ones are included, so
    // they already fit when restack() shows them again.
    for (const Entry &e : m_entries) {
        layoutOverlay(e);
    }
}

} // namespace tarnwick
