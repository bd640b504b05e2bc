/*
 * Caches member lists per root and lets callers that ask at the same time share one request.
 * refresh joins a running Flight, returns on a fresh entry, or registers a new Flight and starts
 * fetch, which stores the result and then wakes the waiters through finish. A change of user
 * raises the epoch, by which a fetch begun earlier is recognised when it ends.
 */
#include "core/categories/SharedCategoryMembersCacheNotifier.h"

#include <QCoreApplication>

#include <coroutine>
#include <exception>
#include <vector>

namespace tarnwick {

// One fetch under way and the callers waiting for it.
struct SharedCategoryMembersCacheNotifier::Flight
{
    bool done = false;
    std::exception_ptr error;
    quint64 epoch = 0;
    std::vector<std::coroutine_handle<>> waiters;

    void finish(std::exception_ptr failure)
    {
        // Set before the waiters are woken: an awaiter that comes later finds it true and does not
        // suspend, since nobody would resume it any more.
        done = true;
        error = std::move(failure);
        // Waiters go on after the current step, not inside the fetch that just ended.
        for (std::coroutine_handle<> waiter : std::exchange(waiters, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    }
};

namespace {
struct FlightAwaiter
{
    std::shared_ptr<SharedCategoryMembersCacheNotifier::Flight> flight;
    bool await_ready() const noexcept { return flight->done; }
    void await_suspend(std::coroutine_handle<> handle) { flight->waiters.push_back(handle); }
    void await_resume() const
    {
        if (flight->error) {
            std::rethrow_exception(flight->error);
        }
    }
};
} // namespace

SharedCategoryMembersCacheNotifier::SharedCategoryMembersCacheNotifier(
    SharedCategoryUsecase &usecase, SharedCategoryNowMs &now, UserInfoNotifier &user)
    : m_usecase(usecase)
    , m_now(now)
    , m_user(&user)
    , m_userId(user.value().userId)
{
    connect(&user, &NotifierBase::changed, this, [this] {
        // The notifier also fires for changes that leave the user id as it was; those must not
        // empty the cache.
        if (!m_user || m_user->value().userId == m_userId) {
            return;
        }
        // All bookkeeping is switched before the state is emptied, so a refresh started in
        // response cannot join a fetch made for the previous user.
        m_userId = m_user->value().userId;
        ++m_epoch;
        m_inFlight.clear();
        set(SharedCategoryMembersCacheState {});
    });
}

SharedCategoryMembersCacheNotifier::~SharedCategoryMembersCacheNotifier() = default;

QCoro::Task<void> SharedCategoryMembersCacheNotifier::refresh(QString rootId, bool force)
{
    if (rootId.isEmpty()) {
        co_return;
    }
    // The awaiters are named: g++ 12 destroys a temporary of a co_await expression twice.
    if (const std::shared_ptr<Flight> running = m_inFlight.value(rootId)) {
        FlightAwaiter joining { running };
        co_await joining;
        co_return;
    }
    const qint64 now = m_now.nowMs();
    const auto fetchedAt = value().fetchedAtMsByRootId.constFind(rootId);
    // The age counts from the start of the fetch: one started at 1000000 is fresh at 1179999 and
    // stale at 1180000.
    const bool fresh = fetchedAt != value().fetchedAtMsByRootId.constEnd() && now - *fetchedAt < kFreshMs;
    if (fresh && !force) {
        co_return;
    }
    auto flight = std::make_shared<Flight>();
    flight->epoch = m_epoch;
    // Registered before fetch runs: a fetch that ends without suspending removes the entry itself,
    // and inserting it afterwards would leave a finished Flight there for good.
    m_inFlight.insert(rootId, flight);
    fetch(rootId, now, flight);
    FlightAwaiter waiting { flight };
    co_await waiting;
}

QCoro::Task<void> SharedCategoryMembersCacheNotifier::fetch(
    QString rootId, qint64 startedAtMs, std::shared_ptr<Flight> flight)
{
    // The notifier may be destroyed during the await. Members are touched afterwards only if it
    // still lives, while the Flight, held by this coroutine, can be finished either way.
    QPointer<NotifierBase> self(this);
    QList<SharedCategoryMember> members;
    std::exception_ptr error;
    try {
        QCoro::Task<QList<SharedCategoryMember>> task = m_usecase.getMembers(rootId);
        members = co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    if (self) {
        // After a user change from epoch 0 to 1, a fetch begun at 0 stores nothing; its waiters
        // still resume.
        if (!error && flight->epoch == m_epoch) {
            SharedCategoryMembersCacheState next = value();
            next.membersByRootId.insert(rootId, members);
            next.fetchedAtMsByRootId.insert(rootId, startedAtMs);
            set(std::move(next));
        }
        // After a user change the same root may have a newer Flight, which this older fetch must
        // leave registered.
        if (m_inFlight.value(rootId) == flight) {
            m_inFlight.remove(rootId);
        }
    }
    flight->finish(error);
}

} // namespace tarnwick
