#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantList>

namespace tarnwick {

// Calls from the application to the native host. Each call fails with a PlatformException:
// "channel-error" when no host answers (always so on the desktop), the host's code when it
// reports an error, "null-error" when a call with a result gets none.
class NativeApi
{
public:
    explicit NativeApi(QString channelSuffix = {}) : m_suffix(std::move(channelSuffix)) {}

    QCoro::Task<void> updateWidget();
    QCoro::Task<void> actionMoreHide(QString cardType, qint64 cardId);
    QCoro::Task<void> clearHarmonyPushAccount();
    QCoro::Task<void> toggleScreenOn(bool keepOn);
    QCoro::Task<void> updateLiveView(QVariantList values);
    QCoro::Task<void> stopLiveView(QVariantList values);
    QCoro::Task<void> invalidateThemeAndRefreshWidgets();
    QCoro::Task<void> agreePrivacy();
    QCoro::Task<void> startAbility(QString action, QString uri);
    QCoro::Task<qint64> requestNotificationPermission();
    QCoro::Task<QString> openHarmonyScanCode();

    QString channelName(const QString &call) const;
    // One call: its reply list, after the failure rules above. `needsResult` asks for element 0.
    QVariantList call(const QString &name, const QVariant &message, bool needsResult) const;

private:
    QString m_suffix;
};

} // namespace tarnwick
