#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace tarnwick {

class NotificationBackend;

// Desktop notifications whose click hands a task id back to the caller.
class NotificationUtil
{
public:
    // Hands the notification to the system and returns; a missing service drops it (logged).
    static QCoro::Task<void> showNotification(QString title, QString body, QString todoIndexId,
                                              std::function<void(const QString &)> onClick);
    // Replaces the service (tests); nullptr restores the freedesktop one.
    static void setBackend(std::unique_ptr<NotificationBackend> backend);
    static NotificationBackend &backend();
};

} // namespace tarnwick
