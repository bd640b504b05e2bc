/*
 * Checks change notification, stored settings, lazily built providers and log filtering. The
 * settings store, the global provider container and the log sink are process-wide, so each test
 * that uses one puts it back before ending, or a later test would see its leftovers.
 */
#include "core/base/LogUtil.h"
#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarnwick;

// `changed` fires only when the value really changes.
TEST(NotifierTest, SignalsOnlyOnDifferentValue)
{
    Notifier<QString> n("a");
    QSignalSpy spy(&n, &NotifierBase::changed);
    EXPECT_FALSE(n.set("a"));
    EXPECT_TRUE(n.set("b"));
    EXPECT_TRUE(n.update([](const QString &v) { return v + "c"; }));
    EXPECT_EQ(n.value(), QString("bc"));
    // Of the three calls only a to b and b to bc changed the value.
    EXPECT_EQ(spy.count(), 2);
}

// A setting notifier starts from the stored value and writes every change back.
TEST(NotifierTest, SettingNotifierPersists)
{
    QTemporaryDir dir;
    QCoro::waitFor(SpUtil::initAt(dir.path() + "/s.json"));
    {
        // The new store has no such key, so the fallback 2 is the starting value. The block
        // destroys this notifier before the store under it is reset.
        SettingNotifier<qint64> size("todo_font_size", 2);
        EXPECT_EQ(size.value(), 2);
        size.set(5);
        EXPECT_EQ(SpUtil::getInt("todo_font_size", -1), 5);
    }
    // The write made by set was not awaited, so it is flushed before the reset; the reopened store
    // can then get 5 only from the file.
    SpUtil::flush();
    SpUtil::resetForTests();
    QCoro::waitFor(SpUtil::initAt(dir.path() + "/s.json"));
    SettingNotifier<qint64> again("todo_font_size", 2);
    EXPECT_EQ(again.value(), 5);
    SpUtil::resetForTests();
}

namespace {
struct Counter
{
    static inline int made = 0;
    static inline std::vector<int> destroyed;
    explicit Counter(int id)
        : id(id)
    {
        ++made;
    }
    ~Counter() { destroyed.push_back(id); }
    int id;
};
inline const Provider<Counter> baseProvider { [](ProviderContainer &) {
    return std::make_unique<Counter>(1);
} };
inline const Provider<Counter> dependentProvider { [](ProviderContainer &c) {
    // Reading the base provider inside the factory builds it on demand, so one read of the
    // dependent makes two counters, with ids 1 and 1 + 1 = 2.
    return std::make_unique<Counter>(c.read(baseProvider).id + 1);
} };
} // namespace

// Providers are made once on first read, and a fresh container starts over; dependents are
// destroyed before what they depend on.
TEST(ProviderContainerTest, LazySingleInstancesPerContainer)
{
    // These statics outlive a single test run, so they are cleared before counting.
    Counter::made = 0;
    Counter::destroyed.clear();
    {
        ScopedProviderContainer scope;
        EXPECT_FALSE(globalProviderContainer().exists(dependentProvider));
        Counter &dep = globalProviderContainer().read(dependentProvider);
        EXPECT_EQ(dep.id, 2);
        EXPECT_EQ(&globalProviderContainer().read(dependentProvider), &dep);
        EXPECT_EQ(Counter::made, 2);
    }
    EXPECT_EQ(Counter::destroyed, (std::vector<int> { 2, 1 }));
    {
        ScopedProviderContainer scope;
        globalProviderContainer().read(baseProvider);
        // Only the base is read in this scope, so the count rises from 2 to 3, not 4.
        EXPECT_EQ(Counter::made, 3);
    }
}

// A release build prints nothing; the timing helper marks its lines.
TEST(LogUtilTest, ReleaseFilterAndPerfPrefix)
{
    std::vector<std::pair<LogUtil::Level, QString>> lines;
    LogUtil::setSink([&](LogUtil::Level l, const QString &t) { lines.push_back({ l, t }); });
    LogUtil::setEnabled(false);
    LogUtil::d("a");
    LogUtil::e(QStringLiteral("b"));
    PerfLogUtil::d("c");
    EXPECT_TRUE(lines.empty());
    LogUtil::setEnabled(true);
    PerfLogUtil::d("query 12ms");
    LogUtil::w(42);
    // The sink holds a reference to the local vector, so it is removed before the ASSERT below,
    // which can leave the test early.
    LogUtil::setSink({});
    LogUtil::setEnabled(TARNWICK_DEVELOPMENT != 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::pair<LogUtil::Level, QString> { LogUtil::Level::Debug, "[PERF] query 12ms" }));
    EXPECT_EQ(lines[1], (std::pair<LogUtil::Level, QString> { LogUtil::Level::Warning, "42" }));
}
