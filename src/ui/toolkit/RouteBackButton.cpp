#include "ui/toolkit/RouteBackButton.h"

#include "ui/shell/IconUtil.h"
#include "ui/shell/Navigator.h"
#include "ui/toolkit/LeaveGesture.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QEvent>
#include <QTransform>

namespace tarnwick {

RouteBackButton::RouteBackButton(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("pageBack"));
    setAutoRaise(true);
    setToolTip(QStringLiteral("返回"));
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
    ToolkitTheme::follow(this, [this] { setIcon(arrowIcon(devicePixelRatioF())); });
    connect(this, &QToolButton::clicked, this, [this] { PageUtil::closePage(this); });
    markAsLeaveControl(this);
    if (Navigator *nav = Navigator::root()) {
        connect(nav, &Navigator::routeChanged, this, &RouteBackButton::follow);
    }
    setVisible(false);
}

QIcon RouteBackButton::arrowIcon(qreal devicePixelRatio)
{
    // The icon set's arrow points right; the back arrow is it turned round. Its thin strokes take
    // the full text colour: at 70 % it read at about 2.5:1 on the pressed or focused button in
    // dark mode.
    const QPixmap arrow = IconUtil::pixmap(QStringLiteral("right"),
        ToolkitTheme::color(ToolkitTheme::scheme().onSurface), 20, devicePixelRatio);
    return QIcon(arrow.transformed(QTransform().rotate(180)));
}

bool RouteBackButton::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        if (m_watchedParent) {
            m_watchedParent->removeEventFilter(this);
        }
        m_watchedParent = parentWidget();
        if (m_watchedParent) {
            m_watchedParent->installEventFilter(this);
        }
    }
    return QToolButton::event(event);
}

bool RouteBackButton::eventFilter(QObject *watched, QEvent *event)
{
    // Hidden, the button sees no show of its own: its bar's tells when the page came up.
    if (watched == m_watchedParent && event->type() == QEvent::Show) {
        follow();
    }
    return QToolButton::eventFilter(watched, event);
}

void RouteBackButton::follow()
{
    Navigator *nav = Navigator::root();
    QWidget *page = nav ? nav->currentPage() : nullptr;
    const bool pushed = nav && nav->depth() > 1 && page && page->isAncestorOf(this)
        && !ModalLayer::enclosing(this);
    setVisible(pushed);
}

} // namespace tarnwick
