/*
 * Keeps one day's focus history in step with the server and with the sign-in flag. Every fetch
 * runs through loadRecords: it takes a serial number, shows the day as loading, waits for the user
 * data to be stored, asks the server and writes the reply only if its number is still the newest.
 * Adding and deleting call the server first and then load the selected day again. Since the
 * notifier can be destroyed while a coroutine waits, members are touched after such a wait only
 * once a guarded pointer has been checked.
 */
#include "core/focus/FocusHistoryNotifier.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/toolkit/ToastUtil.h"

#include <QPointer>

namespace tarnwick {

namespace {

QDateTime focusHistoryMidnight(const QDateTime &date)
{
    // The local date is taken before the time is dropped, so a moment given in UTC lands on the
    // day the user sees.
    return QDateTime(date.toLocalTime().date(), QTime(0, 0));
}

} // namespace

// isSignedIn reads m_user while m_lastSignedIn is being initialised; this works because m_user is
// declared, and so bound, before it.
FocusHistoryNotifier::FocusHistoryNotifier(UserInfoNotifier &user, FocusHistoryRemoteService &remote)
    : m_user(user)
    , m_remote(remote)
    , m_lastSignedIn(isSignedIn())
{
    set(initialState(m_lastSignedIn));
    QObject::connect(&m_user, &NotifierBase::changed, this, [this] {
        const bool signedIn = isSignedIn();
        // The user data can change without a sign-in or sign-out; only a flipped flag may throw
        // away the day being shown.
        if (signedIn != m_lastSignedIn) {
            m_lastSignedIn = signedIn;
            handleLoginStateChanged(signedIn);
        }
    });
    if (m_lastSignedIn) {
        // The returned task is dropped on purpose: a QCoro task starts running at the call and
        // does not need to be awaited.
        loadRecords(value().selectedDate);
    }
}

bool FocusHistoryNotifier::isSignedIn() const
{
    return m_user.value().isLogin();
}

FocusHistoryState FocusHistoryNotifier::initialState(bool signedIn) const
{
    FocusHistoryState s;
    s.selectedDate = focusHistoryMidnight(Clock::instance().now());
    s.isLoading = signedIn;
    s.isLoggedIn = signedIn;
    return s;
}

void FocusHistoryNotifier::handleLoginStateChanged(bool signedIn)
{
    // A new user (or none) starts at today; replies still on their way for the user before are
    // stale and must not reach the new state.
    ++m_loadSerial;
    // The initial state has no records, so no day may count as loaded.
    m_recordsDay = QDate();
    set(initialState(signedIn));
    if (signedIn) {
        loadRecords(value().selectedDate);
    }
}

// The date is taken by value so that the coroutine keeps its own copy while it is suspended.
QCoro::Task<void> FocusHistoryNotifier::loadRecords(QDateTime date)
{
    const QDateTime day = focusHistoryMidnight(date);
    // Raised before the sign-in check, so that a signed-out call also makes earlier replies stale.
    const quint64 serial = ++m_loadSerial;
    if (!isSignedIn()) {
        m_recordsDay = QDate();
        FocusHistoryState s = value();
        s.isLoading = false;
        s.selectedDate = day;
        s.isLoggedIn = false;
        s.records.clear();
        s.totalFocusLength = 0;
        s.errorMessage.reset();
        set(s);
        co_return;
    }
    {
        // The records and the total of before stay while the day loads.
        FocusHistoryState s = value();
        s.isLoading = true;
        s.selectedDate = day;
        s.isLoggedIn = true;
        s.errorMessage.reset();
        set(s);
    }
    QPointer<FocusHistoryNotifier> self(this);
    // Right after a sign-in the token is still being stored; the request signs with the stored one.
    QCoro::Task<void> stored = m_user.waitSaved();
    co_await stored;
    // The pointer must be tested first: m_loadSerial belongs to the object and cannot be read once
    // it is gone.
    if (!self || serial != m_loadSerial) {
        co_return;
    }
    const FocusHistoryFetchResult result = co_await m_remote.fetchFocusHistory(day.date());
    // Checked again because a newer load or a sign-out may have happened during the request; that
    // later call owns the loading flag now.
    if (!self || serial != m_loadSerial) {
        co_return;
    }
    // Read afresh after the waits instead of reusing the copy made before them.
    FocusHistoryState s = value();
    s.isLoading = false;
    if (result.data) {
        s.records.clear();
        for (const FocusHistoryRecord &record : result.data->records) {
            s.records.append(FocusHistoryEntry { record });
        }
        s.totalFocusLength = result.data->totalFocusLength;
        // Noted only on success, so that a later failure can tell a refresh of this day from a
        // move to another one.
        m_recordsDay = day.date();
    } else {
        LogUtil::e(QStringLiteral("加载专注历史失败: ") + result.errorText);
        s.errorMessage = result.errorText;
        // A failed refresh keeps the day's list; a failed load of another day must not show the
        // records of the day before under the new date.
        if (m_recordsDay != day.date()) {
            s.records.clear();
            s.totalFocusLength = 0;
            m_recordsDay = QDate();
        }
    }
    set(s);
}

QCoro::Task<void> FocusHistoryNotifier::refresh()
{
    // Hands on the task of loadRecords, so awaiting a refresh waits for the whole load.
    return loadRecords(value().selectedDate);
}

QCoro::Task<void> FocusHistoryNotifier::changeDate(QDateTime date)
{
    return loadRecords(std::move(date));
}

// Gate for the calls that change server data: it shows the toast and corrects the state itself, so
// callers just return false.
bool FocusHistoryNotifier::ensureLogin()
{
    if (isSignedIn()) {
        return true;
    }
    ToastUtil::showError(QStringLiteral("请先登录后再操作"));
    FocusHistoryState s = value();
    s.isLoading = false;
    s.isLoggedIn = false;
    set(s);
    return false;
}

QCoro::Task<bool> FocusHistoryNotifier::addManualRecord(
    QDateTime start, QDateTime end, std::optional<QString> todoIndexId, qint64 tomatoType)
{
    if (!ensureLogin()) {
        co_return false;
    }
    const QDate day = value().selectedDate.date();
    // Both ends must lie on the selected local day: 23:50 to 00:10 is refused, whichever of the
    // two days is chosen.
    if (start.toLocalTime().date() != day || end.toLocalTime().date() != day) {
        ToastUtil::showError(QStringLiteral("仅支持补录所选日期的专注记录"));
        co_return false;
    }
    QPointer<FocusHistoryNotifier> self(this);
    // A missing task is sent as an empty text. No serial is compared afterwards, as the outcome
    // counts even if the day was changed meanwhile.
    const FocusHistoryCallResult created = co_await m_remote.createFocusRecord(
        start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch(), todoIndexId.value_or(QString()), tomatoType);
    if (!created.ok) {
        LogUtil::e(QStringLiteral("补录专注记录失败: ") + created.errorText);
        ToastUtil::showError(QStringLiteral("补录失败，请稍后重试"));
        co_return false;
    }
    // Reloads the day selected now, which may differ from the one the record was added to.
    if (self) {
        co_await loadRecords(value().selectedDate);
    }
    // Reports the creation alone: a failed reload shows up in the state's error message, not here.
    co_return true;
}

QCoro::Task<bool> FocusHistoryNotifier::deleteRecord(QString tomatoIndexId)
{
    // An empty id returns without a toast, since it is tested before the sign-in.
    if (tomatoIndexId.isEmpty() || !ensureLogin()) {
        co_return false;
    }
    QPointer<FocusHistoryNotifier> self(this);
    const FocusHistoryCallResult deleted = co_await m_remote.deleteFocusRecord(tomatoIndexId);
    if (!deleted.ok) {
        LogUtil::e(QStringLiteral("删除专注记录失败: ") + deleted.errorText);
        ToastUtil::showError(QStringLiteral("删除失败，请稍后重试"));
        co_return false;
    }
    if (self) {
        co_await loadRecords(value().selectedDate);
    }
    co_return true;
}

} // namespace tarnwick
