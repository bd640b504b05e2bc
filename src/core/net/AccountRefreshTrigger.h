#pragma once

#include "core/base/ClockTimer.h"
#include "core/base/ProviderContainer.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

namespace tarnwick {

// Runs the workspace's account refresh as soon as a download, an upload or the health probe is
// answered with a code that ends the session (20002: the session is over; 20003: the account is
// gone). That refresh is what signs the user out on those codes; without this the sign-out waited
// for the window's next activation while every sync run and probe was refused.
//
// At most one refresh runs at a time, and one starts at most every 3 s on the product's clock: a
// refused reply that comes meanwhile is answered by one refresh once the gap allows, and only if a
// user is still signed in then.
class AccountRefreshTrigger : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kGapMs = 3000;
    using Refresh = std::function<QCoro::Task<void>()>;

    // Whether a reply code says the server no longer takes the signed-in user's session.
    static bool endsSession(int code) { return code == 20002 || code == 20003; }

    AccountRefreshTrigger();

    // The workspace installs its refresh while it lives; an empty function removes it.
    void setRefresh(Refresh refresh);
    // A download, an upload or the health probe was answered with `code`.
    void noteReply(int code);
    bool isRefreshing() const { return m_running; }

private:
    void startWhenAllowed();
    static QCoro::Task<void> run(QPointer<AccountRefreshTrigger> self, Refresh refresh);

    Refresh m_refresh;
    // A refused reply waits for a refresh.
    bool m_wanted = false;
    bool m_running = false;
    std::optional<qint64> m_lastStartMs;
    ClockTimer m_gap;
};

inline const Provider<AccountRefreshTrigger> accountRefreshTriggerProvider { [](ProviderContainer &) {
    return std::make_unique<AccountRefreshTrigger>();
} };

// What the download, the upload and the health probe call with the code of a failed reply.
void noteSessionReply(int code);

} // namespace tarnwick
