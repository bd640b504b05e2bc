#pragma once

#include <QMap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QStackedLayout;

namespace tarnwick {

// What a page is built from: the query parameters (texts) and an optional extra object.
struct RouteArgs
{
    QMap<QString, QString> query;
    QVariant extra;
};

enum class RouteTransition { plain, fade, leftDrawer, rightDrawer, fullFade };

struct RouteDef
{
    QString path;
    QString name;
    RouteTransition transition = RouteTransition::plain;
    std::function<QWidget *(const RouteArgs &)> build;
};

// The page stack of the window: plain pages replace the view below, drawer and fade pages
// show over it behind a barrier that closes them when tapped.
class Navigator : public QWidget
{
    Q_OBJECT
public:
    explicit Navigator(std::vector<RouteDef> routes, QWidget *parent = nullptr);

    // Pushes the route named `name`; false when there is none.
    bool pushNamed(const QString &name, const QMap<QString, QString> &query = {}, const QVariant &extra = {});
    // Replaces the stack with the page of `location` ("/path?a=b"); an unknown location shows
    // the error page.
    void go(const QString &location);
    // Removes the top page (the first page stays).
    bool pop();
    // A key that leaves a page (Escape, Back, Alt+Left, Ctrl+W, Backspace) and that nothing on
    // the page took: goes back from the top page. False (the key goes on) on the first page.
    bool leaveByKey(QKeyEvent *event);

    int depth() const { return static_cast<int>(m_entries.size()); }
    QString currentPath() const;
    QWidget *currentPage() const;
    const RouteDef *findByName(const QString &name) const;
    const RouteDef *findByPath(const QString &path) const;
    // The root navigator of the window (nullptr while none is mounted).
    static Navigator *root();
    // The panel width of a drawer for a window width.
    static double drawerWidth(RouteTransition transition, double windowWidth);

Q_SIGNALS:
    void routeChanged(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Entry
    {
        const RouteDef *route = nullptr;
        QPointer<QWidget> page;
        QPointer<QWidget> overlay; // barrier + panel for drawer and fade pages
    };
    void open(const RouteDef *route, const RouteArgs &args, const QString &location);
    void layoutOverlay(const Entry &entry);
    // Puts the shown plain page and the overlays over it in the order of the stack.
    void restack();
    void logRoute(const QString &path);

    std::vector<RouteDef> m_routes;
    std::vector<Entry> m_entries;
    QStackedLayout *m_stack;
};

} // namespace tarnwick
