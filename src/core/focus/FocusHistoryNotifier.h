#pragma once

#include "core/account/UserInfo.h"
#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/focus/FocusHistoryRemoteService.h"
#include "core/focus/FocusHistoryState.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace tarnwick {

// The server's focus records of one chosen day for the signed-in user. Nothing is kept locally:
// every day shown is fetched, and an add or a delete goes to the server and fetches the day again.
// Signing in or out starts the history afresh at today.
class FocusHistoryNotifier : public Notifier<FocusHistoryState>
{
public:
    FocusHistoryNotifier(UserInfoNotifier &user, FocusHistoryRemoteService &remote);

    // Fetches the day of `date` (any time of day). Signed out, the history empties without a
    // request. Only the newest load writes the state: a reply for a day chosen before is dropped.
    QCoro::Task<void> loadRecords(QDateTime date);
    QCoro::Task<void> refresh();
    QCoro::Task<void> changeDate(QDateTime date);
    // True when the server accepted the record; the failure toasts are shown here.
    QCoro::Task<bool> addManualRecord(
        QDateTime start, QDateTime end, std::optional<QString> todoIndexId, qint64 tomatoType);
    QCoro::Task<bool> deleteRecord(QString tomatoIndexId);

private:
    bool isSignedIn() const;
    bool ensureLogin();
    void handleLoginStateChanged(bool signedIn);
    FocusHistoryState initialState(bool signedIn) const;

    UserInfoNotifier &m_user;
    FocusHistoryRemoteService &m_remote;
    bool m_lastSignedIn = false;
    // Raised by every load and every change of the signed-in flag; a reply whose number is not
    // the latest is stale.
    quint64 m_loadSerial = 0;
    // The day the shown records belong to (invalid when none are shown).
    QDate m_recordsDay;
};

inline const Provider<FocusHistoryNotifier> focusHistoryProvider { [](ProviderContainer &c) {
    return std::make_unique<FocusHistoryNotifier>(
        c.read(userInfoProvider), c.read(focusHistoryRemoteDataSourceProvider));
} };

} // namespace tarnwick
