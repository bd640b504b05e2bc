#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace tarnwick {

// The desktop notification service. Identifiers are the caller's; the backend reports the
// events of each notification under its identifier.
class NotificationBackend : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // False when the service is not there; the notification is then dropped.
    virtual bool setUp(const QString &appName) = 0;
    virtual void show(const QString &id, const QString &title, const QString &body, bool silent) = 0;

Q_SIGNALS:
    void shown(const QString &id);
    void closed(const QString &id, const QString &reason);
    void clicked(const QString &id);
    void actionClicked(const QString &id, int index);
};

// The freedesktop notification service on the session bus (org.freedesktop.Notifications).
class FreedesktopNotificationBackend final : public NotificationBackend
{
    Q_OBJECT
public:
    explicit FreedesktopNotificationBackend(QObject *parent = nullptr);
    bool setUp(const QString &appName) override;
    void show(const QString &id, const QString &title, const QString &body, bool silent) override;

private Q_SLOTS:
    void onActionInvoked(uint serverId, const QString &actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    QString m_appName;
    bool m_connected = false;
    bool m_bodyMarkup = false;
    QHash<uint, QString> m_ids;
};

} // namespace tarnwick
