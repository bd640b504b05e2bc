#include "core/net/ConnectionPool.h"
#include "common/Drive.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// Starts an acquire and records when (and whether) it got its slot.
void acquireInto(ConnectionPool &pool, const QString &url, QStringList &order, const QString &name,
    CancelToken cancel = {})
{
    pool.acquire(url, cancel).then([&order, name](bool granted) {
        order.append(granted ? name : name + "-cancelled");
    });
}
} // namespace

// Waiters are served strictly in arrival order, each release hands its slot to the oldest one.
TEST(ConnectionPoolTest, FirstInFirstOut)
{
    ConnectionPool pool;
    QStringList order;
    for (int i = 0; i < 6; ++i) {
        acquireInto(pool, QStringLiteral("u%1").arg(i), order, QStringLiteral("run%1").arg(i));
    }
    ASSERT_TRUE(processEventsUntil([&] { return order.size() == 6; }));
    for (int i = 0; i < 10; ++i) {
        acquireInto(pool, QStringLiteral("w"), order, QStringLiteral("wait%1").arg(i));
    }
    EXPECT_EQ(pool.waiting(), 10);
    EXPECT_EQ(pool.inFlight(), 6);
    for (int i = 0; i < 10; ++i) {
        pool.release(i < 6 ? QStringLiteral("u%1").arg(i) : QStringLiteral("w"));
        // The slot passes at once: nothing new can slip in before the woken waiter runs.
        EXPECT_LE(pool.inFlight(), 6);
    }
    ASSERT_TRUE(processEventsUntil([&] { return order.size() == 16; }));
    QStringList expected;
    for (int i = 0; i < 10; ++i) {
        expected.append(QStringLiteral("wait%1").arg(i));
    }
    EXPECT_EQ(order.mid(6), expected);
}

// Counts per address; a release without an entry leaves none and still wakes the oldest waiter;
// a cancelled waiter leaves the queue without a slot.
TEST(ConnectionPoolTest, CountsReleasesAndCancels)
{
    ConnectionPool pool(2);
    EXPECT_TRUE(drive(pool.acquire(QStringLiteral("a"))));
    EXPECT_TRUE(drive(pool.acquire(QStringLiteral("a"))));
    EXPECT_EQ(pool.count(QStringLiteral("a")), 2);
    QStringList order;
    CancelToken cancel;
    acquireInto(pool, QStringLiteral("b"), order, QStringLiteral("first"), cancel);
    acquireInto(pool, QStringLiteral("c"), order, QStringLiteral("second"));
    cancel.cancel();
    ASSERT_TRUE(processEventsUntil([&] { return order.size() == 1; }));
    EXPECT_EQ(order, QStringList { "first-cancelled" });
    EXPECT_EQ(pool.waiting(), 1);

    pool.release(QStringLiteral("unknown"));
    EXPECT_EQ(pool.count(QStringLiteral("unknown")), 0);
    ASSERT_TRUE(processEventsUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order.last(), QStringLiteral("second"));
    pool.release(QStringLiteral("a"));
    pool.release(QStringLiteral("a"));
    pool.release(QStringLiteral("c"));
    EXPECT_EQ(pool.count(QStringLiteral("a")), 0);
    EXPECT_EQ(pool.inFlight(), 0);
}
