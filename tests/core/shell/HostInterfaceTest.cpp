#include "ShellTestSupport.h"

#include "core/shell/HomeWidgetUtil.h"
#include "core/shell/HostCallbackHandler.h"
#include "core/shell/HostChannel.h"
#include "core/shell/LaunchIntentService.h"
#include "core/shell/NativeApi.h"
#include "core/shell/NotificationBackend.h"
#include "core/shell/NotificationUtil.h"
#include "core/shell/ShellHooks.h"

#include <QJsonDocument>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class HostInterfaceTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        HostChannel::resetForTests();
        HostCallbackApi::setUp(std::make_shared<HostCallbackHandler>());
        LaunchIntentService::instance().registerHandler([this](const LaunchIntent &i) { intents << i; });
    }
    void TearDown() override
    {
        HostChannel::resetForTests();
        ShellFixture::TearDown();
    }
    std::optional<QVariant> deliver(const QString &callback, const QVariant &message)
    {
        return HostChannel::deliverFromHost(HostCallbackApi::channelName(callback), message);
    }
    QList<LaunchIntent> intents;
};

// The code and message of a failed call (waitFor cannot carry exceptions out).
template <typename T> QCoro::Task<QString> failureOf(QCoro::Task<T> task)
{
    try {
        co_await task;
    } catch (const PlatformException &e) {
        co_return e.code() + u'|' + e.message();
    }
    co_return QString();
}

class FakeNotifications : public NotificationBackend
{
public:
    bool setUp(const QString &) override { return available; }
    void show(const QString &id, const QString &, const QString &, bool) override { shownIds << id; }
    void click(int i) { Q_EMIT clicked(shownIds.at(i)); }
    bool available = true;
    QStringList shownIds;
};
} // namespace

// 33 intents before the handler exists: the last 32 reach it, oldest first; a failing handler
// stops neither the sender nor the replay, and its failure is logged as an error.
TEST(LaunchIntentServiceTest, BuffersThirtyTwoAndIsolatesFailures)
{
    ScopedProviderContainer scope;
    QStringList errors;
    LogUtil::setSink([&errors](LogUtil::Level level, const QString &text) {
        if (level == LogUtil::Level::Error) {
            errors << text;
        }
    });
    auto &service = LaunchIntentService::instance();
    for (int i = 0; i < 33; ++i) {
        service.emitFromWidget(QJsonObject { { "n", i } });
    }
    EXPECT_EQ(service.bufferedCount(), 32u);
    QList<int> seen;
    service.registerHandler([&seen](const LaunchIntent &intent) {
        seen << intent.payload.value("n").toInt();
        if (seen.size() == 2) {
            throw std::runtime_error("handler failed");
        }
    });
    ASSERT_EQ(seen.size(), 32);
    EXPECT_EQ(seen.first(), 1);
    EXPECT_EQ(seen.last(), 32);
    EXPECT_EQ(service.bufferedCount(), 0u);
    service.emitFromPush(QJsonObject { { "n", 99 } });
    EXPECT_EQ(seen.last(), 99);
    LogUtil::setSink({});
    EXPECT_EQ(errors, QStringList { QStringLiteral("处理启动意图失败: handler failed") });
}

// A push click takes the task id out of its custom content, as text; content that is no JSON
// leaves the payload as it came, with the task route.
TEST_F(HostInterfaceTest, PushClickCallbacks)
{
    const auto reply = deliver(
        "onHarmonyPushClickAction", QVariantList { R"({"a":1,"customContent":"{\"todoIndexId\":42}"})" });
    EXPECT_EQ(reply, QVariant(QVariantList {}));
    deliver("onHarmonyPushClickAction", QVariantList { R"({"customContent":{"todoIndexId":"t7"}})" });
    deliver("onHarmonyPushClickAction", QVariantList { R"({"customContent":"{not json"})" });
    ASSERT_EQ(intents.size(), 3);
    EXPECT_EQ(intents[0].source, LaunchIntentSource::push);
    EXPECT_EQ(intents[0].payload.value("route").toString(), "todoDetail");
    EXPECT_EQ(intents[0].payload.value("todoIndexId"), QJsonValue("42"));
    EXPECT_EQ(intents[0].payload.value("a").toInt(), 1);
    EXPECT_EQ(intents[1].payload.value("todoIndexId"), QJsonValue("t7"));
    EXPECT_FALSE(intents[2].payload.contains("todoIndexId"));
    EXPECT_EQ(intents[2].payload.value("route").toString(), "todoDetail");
}

// Card clicks: text that is no JSON is an error reply; a JSON list is logged and answered with
// success but makes no intent; a message that is not a list gets no envelope at all.
TEST_F(HostInterfaceTest, WidgetClickReplies)
{
    const auto bad = deliver("onHarmonyWidgetClickAction", QVariantList { "not json" });
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->toList().value(0).toString(), "error");
    EXPECT_EQ(bad->toList().size(), 3);
    EXPECT_EQ(deliver("onHarmonyWidgetClickAction", QVariantList { "[1,2]" }), QVariant(QVariantList {}));
    EXPECT_TRUE(intents.isEmpty());
    EXPECT_FALSE(deliver("onHarmonyWidgetClickAction", QVariant("{}")).has_value());
    EXPECT_EQ(deliver("onHarmonyWidgetClickAction", QVariantList { R"({"message":"openTodo"})" }),
        QVariant(QVariantList {}));
    ASSERT_EQ(intents.size(), 1);
    EXPECT_EQ(intents[0].source, LaunchIntentSource::widget);

    int refreshed = 0;
    shellHooks().refreshTodoStream = [&refreshed] { ++refreshed; };
    EXPECT_EQ(deliver("refreshTodoStream", QVariant()), QVariant(QVariantList {}));
    EXPECT_EQ(refreshed, 1);
    shellHooks().refreshTodoStream = {};
}

// Without a host every call fails as a missing channel; a host's error envelope and a missing
// result are reported with their codes.
TEST_F(HostInterfaceTest, NativeCallsWithoutHost)
{
    EXPECT_EQ(QCoro::waitFor(failureOf(NativeApi().invalidateThemeAndRefreshWidgets())),
        "channel-error|Unable to establish connection on channel: \"" + HostChannel::prefix()
            + "NativeApi.invalidateThemeAndRefreshWidgets\".");
    HostChannel::setHostSender([](const QString &channel, const QVariant &) -> std::optional<QVariant> {
        if (channel.endsWith("updateWidget")) {
            return QVariant(QVariantList { "E1", "boom", QVariant() });
        }
        return QVariant(QVariantList { QVariant() });
    });
    EXPECT_EQ(QCoro::waitFor(failureOf(NativeApi().updateWidget())), "E1|boom");
    EXPECT_TRUE(QCoro::waitFor(failureOf(NativeApi().openHarmonyScanCode())).startsWith("null-error|"));
}

// Five card refresh requests within a second make one refresh, 2 s after the last, with the
// last reason; the desktop sends nothing to the host.
TEST_F(HostInterfaceTest, CardRefreshIsDebounced)
{
    HostChannel::setHostSender([](const QString &, const QVariant &) -> std::optional<QVariant> {
        ADD_FAILURE() << "host called";
        return std::nullopt;
    });
    HomeWidgetUtil::resetForTests();
    for (int i = 1; i <= 5; ++i) {
        HomeWidgetUtil::update(QStringLiteral("reason %1").arg(i));
        clock->advance(200);
    }
    clock->advance(1799);
    EXPECT_EQ(HomeWidgetUtil::refreshCount(), 0);
    clock->advance(1);
    EXPECT_EQ(HomeWidgetUtil::refreshCount(), 1);
    EXPECT_TRUE(logged(QStringLiteral("HomeWidgetUtil update reason 5")));
    HomeWidgetUtil::resetForTests();
}

// A refresh left waiting on a clock that is gone (a finished test's fake clock) does not
// stop the next request: that one waits on the clock now in use.
TEST_F(HostInterfaceTest, CardRefreshOutlivesItsClock)
{
    HomeWidgetUtil::resetForTests();
    {
        ScopedFakeClock earlier;
        HomeWidgetUtil::update(QStringLiteral("earlier"));
    }
    Clock::setInstance(&clock.clock);
    HomeWidgetUtil::update(QStringLiteral("later"));
    clock->advance(HomeWidgetUtil::kDelayMs);
    EXPECT_EQ(HomeWidgetUtil::refreshCount(), 1);
    EXPECT_TRUE(logged(QStringLiteral("HomeWidgetUtil update later")));
    HomeWidgetUtil::resetForTests();
}

// A click hands the task id to the caller; without a task id it is only logged; a missing
// notification service drops the notification.
TEST_F(HostInterfaceTest, NotificationClicks)
{
    auto owned = std::make_unique<FakeNotifications>();
    FakeNotifications *fake = owned.get();
    NotificationUtil::setBackend(std::move(owned));
    QStringList opened;
    const auto open = [&opened](const QString &id) { opened << id; };
    QCoro::waitFor(NotificationUtil::showNotification("标题", "内容", "t1", open));
    QCoro::waitFor(NotificationUtil::showNotification("标题", "内容", "", open));
    ASSERT_EQ(fake->shownIds.size(), 2);
    fake->click(1);
    fake->click(0);
    EXPECT_EQ(opened, QStringList { "t1" });
    EXPECT_TRUE(logged(QStringLiteral("通知点击: ") + fake->shownIds[1]));
    fake->available = false;
    QCoro::waitFor(NotificationUtil::showNotification("标题", "内容", "t2", open));
    EXPECT_EQ(fake->shownIds.size(), 2);
    NotificationUtil::setBackend(nullptr);
}
