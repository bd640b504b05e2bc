/*
 * Holds the shared pointer to the tray service and implements the service with Qt's tray icon.
 * When the desktop has no tray, m_icon stays null, isAvailable reports false and the setters do
 * nothing. Otherwise clicks and menu choices leave as signals.
 */
#include "ui/shell/TrayService.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

namespace tarnwick {

namespace {
// Does not own the service; it turns null by itself when the service is destroyed.
QPointer<TrayService> g_tray;
} // namespace

TrayService *TrayService::instance()
{
    return g_tray.data();
}

void TrayService::setInstance(TrayService *tray)
{
    g_tray = tray;
}

QtTrayService::QtTrayService(QObject *parent) : TrayService(parent)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    m_icon = new QSystemTrayIcon(this);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as a double or middle click, are dropped.
        if (reason == QSystemTrayIcon::Trigger) {
            Q_EMIT leftPressed();
        } else if (reason == QSystemTrayIcon::Context) {
            Q_EMIT rightPressed();
        }
    });
}

QtTrayService::~QtTrayService()
{
    // The menu has no parent and the tray icon does not take ownership of it, so it is deleted
    // here.
    delete m_menu;
}

bool QtTrayService::isAvailable() const
{
    return m_icon != nullptr;
}

void QtTrayService::setIcon(const QIcon &icon)
{
    if (m_icon) {
        m_icon->setIcon(icon);
        m_icon->show();
    }
}

void QtTrayService::setMenu(const QList<TrayMenuItem> &items)
{
    if (!m_icon) {
        return;
    }
    // The menu is built anew each time; the old one takes its actions and their connections with
    // it.
    delete m_menu;
    m_menu = new QMenu;
    for (const TrayMenuItem &item : items) {
        if (item.separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(item.label);
        // Copied, because the caller's list may be gone when the item is clicked.
        const QString key = item.key;
        connect(action, &QAction::triggered, this, [this, key] { Q_EMIT menuItemClicked(key); });
    }
    m_icon->setContextMenu(m_menu);
}

void QtTrayService::setToolTip(const QString &toolTip)
{
    if (m_icon) {
        m_icon->setToolTip(toolTip);
    }
}

void QtTrayService::popUpContextMenu()
{
    // Where the platform opens the menu on a right click itself it is already showing.
    if (m_menu && !m_menu->isVisible()) {
        m_menu->popup(QCursor::pos());
    }
}

} // namespace tarnwick
