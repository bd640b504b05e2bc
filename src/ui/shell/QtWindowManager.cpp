/*
 * Carries out window commands on one top-level widget and reports what happens to it. Commands go
 * straight to the widget; its events come back through eventFilter(), which turns them into
 * signals. The two meet when closing: m_preventClose and m_destroying, set by setPreventClose()
 * and destroy(), decide there whether a close is refused, announced or let through.
 */
#include "ui/shell/QtWindowManager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tarnwick {

QtWindowManager::QtWindowManager(QWidget *window, QObject *parent)
    : WindowManager(parent)
    , m_window(window)
{
    // The window must exist here; later methods check m_window because it turns null when the
    // widget is deleted.
    window->installEventFilter(this);
}

bool QtWindowManager::isMaximized() const
{
    return m_window && m_window->isMaximized();
}

bool QtWindowManager::isFullScreen() const
{
    return m_window && m_window->isFullScreen();
}

bool QtWindowManager::isMinimized() const
{
    return m_window && m_window->isMinimized();
}

bool QtWindowManager::isVisible() const
{
    return m_window && m_window->isVisible();
}

QRectF QtWindowManager::bounds() const
{
    return m_window ? QRectF(m_window->geometry()) : QRectF();
}

void QtWindowManager::setBounds(const QRectF &bounds)
{
    if (m_window) {
        m_window->setGeometry(bounds.toRect());
    }
}

void QtWindowManager::setSize(const QSizeF &size)
{
    if (m_window) {
        m_window->resize(size.toSize());
    }
}

void QtWindowManager::setMinimumSize(const QSizeF &size)
{
    if (m_window) {
        m_window->setMinimumSize(size.toSize());
    }
}

void QtWindowManager::center()
{
    const QRect area = centerArea().toRect();
    if (!m_window || area.isEmpty()) {
        return;
    }
    QRect r(QPoint(0, 0), m_window->size());
    r.moveCenter(area.center());
    // Inside the work area even when the window is larger than it.
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() - r.width() + 1)));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() - r.height() + 1)));
    m_window->move(r.topLeft());
}

QRectF QtWindowManager::centerArea() const
{
    // The screen under the cursor is preferred; with no screen at all the empty result makes
    // center() do nothing.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen ? QRectF(screen->availableGeometry()) : QRectF();
}

void QtWindowManager::maximize()
{
    if (m_window) {
        // The minimized flag has to go too, or the window would stay in the taskbar; other state
        // flags are kept.
        m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    }
}

void QtWindowManager::unmaximize()
{
    if (m_window) {
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMaximized);
    }
}

void QtWindowManager::minimize()
{
    if (m_window) {
        m_window->showMinimized();
    }
}

void QtWindowManager::restore()
{
    if (m_window) {
        // Only the minimized flag is cleared, so a window minimized while maximized comes back
        // maximized.
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    }
}

void QtWindowManager::show()
{
    if (m_window) {
        m_window->show();
    }
}

void QtWindowManager::hide()
{
    if (m_window) {
        m_window->hide();
    }
}

void QtWindowManager::focus()
{
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
    }
}

void QtWindowManager::destroy()
{
    // Both flags must be set before close(), which runs eventFilter() before it returns.
    m_preventClose = false;
    m_destroying = true;
    if (m_window) {
        m_window->close();
    }
    // Queued, so the caller finishes before the application quits; it is also sent when the window
    // is already gone.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void QtWindowManager::setPreventClose(bool prevent)
{
    m_preventClose = prevent;
}

QList<DisplayInfo> QtWindowManager::displays() const
{
    QList<DisplayInfo> list;
    for (QScreen *s : QGuiApplication::screens()) {
        // The full size comes first, then the area left by system bars: a 1920 by 1080 screen with
        // a 40 pixel bar on top gives 1920x1080, (0, 40) and 1920x1040.
        list << DisplayInfo { QSizeF(s->geometry().size()), QPointF(s->availableGeometry().topLeft()),
            QSizeF(s->availableGeometry().size()) };
    }
    return list;
}

bool QtWindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window) {
        return WindowManager::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Move:
        Q_EMIT moved();
        break;
    case QEvent::Resize:
        Q_EMIT resized();
        break;
    case QEvent::WindowActivate:
        Q_EMIT focused();
        break;
    case QEvent::WindowStateChange: {
        // This event also comes for minimizing, so the states are compared with the last ones and
        // a signal goes out just for a real change.
        const bool maximizedNow = m_window->isMaximized();
        const bool fullNow = m_window->isFullScreen();
        if (maximizedNow != m_wasMaximized) {
            m_wasMaximized = maximizedNow;
            maximizedNow ? Q_EMIT maximized() : Q_EMIT unmaximized();
        }
        if (fullNow != m_wasFullScreen) {
            m_wasFullScreen = fullNow;
            fullNow ? Q_EMIT enteredFullScreen() : Q_EMIT leftFullScreen();
        }
        break;
    }
    case QEvent::Close: {
        auto *close = static_cast<QCloseEvent *>(event);
        if (m_destroying) {
            return false;
        }
        // Emitted before m_preventClose is read, so a directly connected slot can still change the
        // outcome of this close.
        Q_EMIT closeRequested();
        if (m_preventClose) {
            close->ignore();
            // Returning true keeps the event from the widget, whose own handler could accept it
            // again.
            return true;
        }
        // Closing is allowed: the window goes and the application with it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return false;
    }
    default:
        break;
    }
    return WindowManager::eventFilter(watched, event);
}

} // namespace tarnwick
