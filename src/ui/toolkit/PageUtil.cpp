/*
 * Opens pages in the form that suits the window and closes them again without the caller knowing
 * which form was used. On a small window openPage pushes a route on the root Navigator, otherwise
 * it builds the page into a dialog; openPageForResult uses a modal layer in both cases and differs
 * only in its look and place. closePage undoes either, looking for a layer first and then for a
 * Navigator page.
 */
#include "ui/toolkit/PageUtil.h"

#include "core/account/UserInfo.h"
#include "core/base/LogUtil.h"
#include "core/toolkit/DialogGeometry.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/SurfaceFrame.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/UrlUtil.h"

#include <QBoxLayout>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
}

ModalLayer *PageUtil::openPage(
    QWidget *context, const QString &routeName, const QMap<QString, QString> &params)
{
    Navigator *nav = Navigator::root();
    if (!nav) {
        return nullptr;
    }
    QWidget *from = context ? context : nav;
    if (Responsive::isSmall(from)) {
        nav->pushNamed(routeName, params);
        // Null here does not mean failure: the page is on the Navigator and there is no layer to
        // return.
        return nullptr;
    }
    const RouteDef *route = nav->findByName(routeName);
    if (!route) {
        LogUtil::w(QStringLiteral("no route named ") + routeName);
        return nullptr;
    }
    const QSizeF size = DialogGeometry::pageDialogSize(Responsive::windowSize(from));
    QWidget *page = route->build(RouteArgs { params, {} });
    // The page and the dialog's upper limit get the same size, measured once from the window at
    // opening.
    page->setFixedSize(size.toSize());
    DialogOptions o;
    o.padding = QMargins();
    o.minSize = QSizeF(600, 400);
    o.maxSize = size;
    if (routeName == kInputRouteName) {
        o.backgroundColor = [] { return TT::color(TT::scheme().surface, 0.5); };
    }
    ModalLayer *layer = DialogUtil::showCustomDialog(from, page, std::move(o));
    if (layer) {
        layer->setObjectName(QStringLiteral("pageDialog"));
    }
    return layer;
}

ModalLayer *PageUtil::openPageForResult(
    QWidget *context, QWidget *page, std::function<void(const QVariant &)> onResult)
{
    ModalHost *host = ModalHost::of(context);
    if (!host) {
        // The page belongs to this function from the call on, so it is deleted when there is no
        // host to show it.
        delete page;
        return nullptr;
    }
    const bool small = Responsive::isSmall(context);
    auto *frame = new SurfaceFrame(
        HarmonyRectangleBorder(small ? 0 : 16), [] { return TT::color(TT::scheme().surface); });
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    ModalHost::Options options;
    if (small) {
        options.barrierOpacity = 0;
        options.place = [](const QSize &window) { return QRect(QPoint(0, 0), window); };
    } else {
        options.place = [](const QSize &window) {
            const QSizeF win(window);
            const double edge = DialogGeometry::isCompact(win) ? 8 : 24;
            QSizeF size = DialogGeometry::pageDialogSize(win);
            // Keeps a margin on every side: with an edge of 24, a 1000 × 700 window allows at most
            // 952 × 652.
            size = size.boundedTo(QSizeF(win.width() - 2 * edge, win.height() - 2 * edge));
            return QRect(qRound((win.width() - size.width()) / 2), qRound((win.height() - size.height()) / 2),
                qRound(size.width()), qRound(size.height()));
        };
    }
    ModalLayer *layer = host->push(frame, std::move(options), context);
    layer->setObjectName(QStringLiteral("pageForResult"));
    layer->setOnClosed([onResult](const QVariant &result) {
        if (onResult) {
            onResult(result);
        }
    });
    return layer;
}

bool PageUtil::closePage(QWidget *widget, const QVariant &result)
{
    // The layer comes first because a widget inside one must close that layer, not the page
    // beneath it.
    if (ModalLayer *layer = ModalLayer::enclosing(widget)) {
        layer->dismiss(result);
        return true;
    }
    Navigator *nav = Navigator::root();
    // Popping is allowed only from within the page on top; otherwise a widget in a covered page
    // would close a page that is not its own.
    if (nav && nav->currentPage() && nav->currentPage()->isAncestorOf(widget)) {
        return nav->pop();
    }
    return false;
}

void PageUtil::closeOnSignOut(QWidget *page)
{
    UserInfoNotifier &user = globalProviderContainer().read(userInfoProvider);
    // With the page as context the connection ends when the page is destroyed. Only later changes
    // count: a user already signed out at this call does not close the page.
    QObject::connect(&user, &NotifierBase::changed, page, [page, &user] {
        if (!user.value().isLogin()) {
            closePage(page);
        }
    });
}

void PageUtil::openWebPage(const QString &url)
{
    // The address is passed on as clicked by the user, so call this in answer to a click.
    UrlUtil::openUrl(nullptr, url, LinkSource::userClick);
}

} // namespace tarnwick
