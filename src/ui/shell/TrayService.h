#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

class QMenu;
class QSystemTrayIcon;

namespace tarnwick {

struct TrayMenuItem
{
    QString key; // empty for a separator
    QString label;
    bool separator = false;
};

// The system tray icon with its tool tip and menu. Desktops without a tray (and Xvfb) report
// `isAvailable` false; the window must then stay reachable some other way.
class TrayService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isAvailable() const = 0;
    virtual void setIcon(const QIcon &icon) = 0;
    virtual void setMenu(const QList<TrayMenuItem> &items) = 0;
    virtual void setToolTip(const QString &toolTip) = 0;
    virtual void popUpContextMenu() = 0;

    static TrayService *instance();
    static void setInstance(TrayService *tray);

Q_SIGNALS:
    void leftPressed();
    void rightPressed();
    void menuItemClicked(const QString &key);
};

class QtTrayService final : public TrayService
{
    Q_OBJECT
public:
    explicit QtTrayService(QObject *parent = nullptr);
    ~QtTrayService() override;
    bool isAvailable() const override;
    void setIcon(const QIcon &icon) override;
    void setMenu(const QList<TrayMenuItem> &items) override;
    void setToolTip(const QString &toolTip) override;
    void popUpContextMenu() override;

private:
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
};

} // namespace tarnwick
