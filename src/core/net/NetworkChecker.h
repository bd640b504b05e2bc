#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace tarnwick {

// Whether the device has a network connection. Tests install one that can say "offline".
class NetworkChecker
{
public:
    struct Answer
    {
        bool connected = true;
        // What the platform reported, for the log.
        QString detail;
        // Set when the platform could not be asked; the answer is then "connected".
        QString failure;
    };

    virtual ~NetworkChecker() = default;
    virtual QCoro::Task<Answer> check() = 0;

    // The checker in use: the platform's unless a test installed another.
    static NetworkChecker &instance();
    // Installs `checker` (not owned); nullptr restores the platform's.
    static void setInstance(NetworkChecker *checker);
};

// The platform's connectivity information. Only a definite "disconnected" counts as offline: an
// unknown reachability (no network manager, a headless machine) and a missing backend count as
// connected, so a doubtful answer never blocks a request.
class SystemNetworkChecker final : public NetworkChecker
{
public:
    QCoro::Task<Answer> check() override;
};

} // namespace tarnwick
