/*
 * Reports connectivity through a replaceable checker: an installed one wins, otherwise a shared
 * system checker created on first use asks Qt's network information.
 */
#include "core/net/NetworkChecker.h"

#include <QMetaEnum>
#include <QNetworkInformation>

namespace tarnwick {

namespace {
// Not owned: whoever installs a checker must reset this to nullptr before destroying it.
NetworkChecker *g_checker = nullptr;

template <typename E> QString enumText(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}
} // namespace

NetworkChecker &NetworkChecker::instance()
{
    if (g_checker) {
        return *g_checker;
    }
    static SystemNetworkChecker system;
    return system;
}

void NetworkChecker::setInstance(NetworkChecker *checker)
{
    g_checker = checker;
}

QCoro::Task<NetworkChecker::Answer> SystemNetworkChecker::check()
{
    // The backend is loaded once, on the first check; a failed load is not tried again.
    static const bool loaded
        = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
    if (!info) {
        co_return Answer { true, QString(), QStringLiteral("no connectivity backend") };
    }
    const auto reachability = info->reachability();
    Answer answer;
    // Unknown, local and site reachability all count as connected; `detail` keeps the exact state,
    // for example "Online/Ethernet".
    answer.connected = reachability != QNetworkInformation::Reachability::Disconnected;
    answer.detail = enumText(reachability) + QLatin1Char('/') + enumText(info->transportMedium());
    co_return answer;
}

} // namespace tarnwick
