#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace tarnwick {

class ModalLayer;

// How a view opens another page. One rule everywhere: on a small window (below 768 wide) the
// page replaces the view as a route; on a wider window it opens as a large dialog over the view,
// sized from the window (DialogGeometry::pageDialogSize).
class PageUtil
{
public:
    // The name the route table gives the entry panel, whose dialog is half transparent.
    static inline const QString kInputRouteName = QStringLiteral("myinputwidget");

    // Opens the page of the route `routeName` with `params`: pushed on the router on small
    // windows; otherwise the route builds the page from the same parameters and it shows in the
    // dialog frame (no title, no buttons; Escape or a press outside closes it). Returns the
    // dialog's layer, or nullptr when the page was pushed or no such route exists.
    static ModalLayer *openPage(
        QWidget *context, const QString &routeName, const QMap<QString, QString> &params = {});

    // Opens `page` (the layer takes it) over the current view and hands back the value it is
    // closed with (closePage), or an invalid value when it was closed otherwise. On small windows
    // it covers the whole window; on wider ones it is a bare dialog of the page size, 24 from the
    // window's edges (8 on compact windows).
    static ModalLayer *openPageForResult(
        QWidget *context, QWidget *page, std::function<void(const QVariant &result)> onResult);

    // Closes the dialog or page that `widget` is part of, with `result`; a page pushed as a
    // route is popped. False when `widget` is in neither.
    static bool closePage(QWidget *widget, const QVariant &result = {});
    // Closes `page` (closePage) once nobody is signed in any more: after a sign-out, an account
    // deletion or a session the server ended, a page about the account has nothing to show.
    static void closeOnSignOut(QWidget *page);

    // Opens an address outside the application, after the user's click (UrlUtil::openUrl).
    static void openWebPage(const QString &url);
};

} // namespace tarnwick
