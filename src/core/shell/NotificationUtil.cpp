/*
 * Shows a notification and runs a callback with a task id when it is clicked. `showNotification`
 * sets up the shared backend, connects handlers under a fresh UUID and only then calls `show`. The
 * backend's signals reach the handlers of every open notification, so each handler first compares
 * the identifier with its own.
 */
#include "core/shell/NotificationUtil.h"

#include "core/base/LogUtil.h"
#include "core/shell/NotificationBackend.h"

#include <QUuid>

#include <cstdio>

namespace tarnwick {

namespace {
// Returns a reference to the slot itself, so that `backend` can fill it on first use and
// `setBackend` can replace its content.
std::unique_ptr<NotificationBackend> &backendSlot()
{
    static std::unique_ptr<NotificationBackend> b;
    return b;
}
} // namespace

NotificationBackend &NotificationUtil::backend()
{
    auto &b = backendSlot();
    if (!b) {
        b = std::make_unique<FreedesktopNotificationBackend>();
    }
    return *b;
}

// The previous backend is destroyed here together with its child handler objects, so references
// obtained earlier from `backend` become invalid.
void NotificationUtil::setBackend(std::unique_ptr<NotificationBackend> backend)
{
    backendSlot() = std::move(backend);
}

QCoro::Task<void> NotificationUtil::showNotification(
    QString title, QString body, QString todoIndexId, std::function<void(const QString &)> onClick)
{
    NotificationBackend &b = backend();
    if (!b.setUp(QStringLiteral("Tarnwick"))) {
        co_return;
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // One context object per notification carries its handlers and goes with its close.
    auto *handlers = new QObject(&b);
    QObject::connect(&b, &NotificationBackend::shown, handlers, [id](const QString &shownId) {
        if (shownId == id) {
            LogUtil::d(QStringLiteral("通知显示: ") + id);
        }
    });
    QObject::connect(&b, &NotificationBackend::closed, handlers,
        [id, handlers](const QString &closedId, const QString &reason) {
            if (closedId != id) {
                return;
            }
            LogUtil::d(QStringLiteral("通知关闭 - ") + reason);
            std::fprintf(stderr, "%s\n", reason.toUtf8().constData());
            // Deletion is deferred because this lambda runs from a connection that belongs to
            // `handlers`.
            handlers->deleteLater();
        });
    QObject::connect(
        &b, &NotificationBackend::clicked, handlers, [id, todoIndexId, onClick](const QString &clickedId) {
            if (clickedId != id) {
                return;
            }
            LogUtil::d(QStringLiteral("通知点击: ") + id);
            // Without a task id a click is only logged; calling an empty `onClick` would throw.
            if (!todoIndexId.isEmpty() && onClick) {
                onClick(todoIndexId);
            }
        });
    QObject::connect(
        &b, &NotificationBackend::actionClicked, handlers, [id](const QString &clickedId, int index) {
            if (clickedId == id) {
                LogUtil::d(
                    QStringLiteral("通知操作点击: ") + id + QStringLiteral(" - ") + QString::number(index));
            }
        });
    // Comes last so that a backend emitting `shown` from within `show` still finds the handlers
    // connected.
    b.show(id, title, body, false);
}

} // namespace tarnwick
