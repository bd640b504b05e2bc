#include "NetTestSupport.h"

#include "core/account/UserInfo.h"
#include "core/base/FakeClock.h"
#include "core/focus/FocusHistoryLayoutNotifier.h"
#include "core/focus/FocusHistoryNotifier.h"
#include "core/focus/FocusHistoryRemoteService.h"

#include <QCoro/QCoroSignal>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Opened by the test to let one held reply of the fake history service arrive.
class FocusReplyGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// The history service with replies the test hands out per day; a day can be held back until its
// gate opens, so replies can arrive in another order than the requests.
class FakeFocusHistoryRemote : public FocusHistoryRemoteService
{
public:
    QMap<QDate, FocusHistoryFetchResult> days;
    QMap<QDate, FocusReplyGate *> gates;
    QList<QDate> fetched;
    QList<QString> deleted;
    FocusHistoryCallResult callResult { true, {} };

    QCoro::Task<FocusHistoryFetchResult> fetchFocusHistory(QDate date) override
    {
        fetched.append(date);
        if (FocusReplyGate *gate = gates.value(date)) {
            co_await qCoro(gate, &FocusReplyGate::opened);
        }
        co_return days.value(date, FocusHistoryFetchResult { std::nullopt, QStringLiteral("Exception: ") });
    }
    QCoro::Task<FocusHistoryCallResult> createFocusRecord(qint64, qint64, QString, qint64) override
    {
        co_return callResult;
    }
    QCoro::Task<FocusHistoryCallResult> deleteFocusRecord(QString id) override
    {
        deleted.append(id);
        co_return callResult;
    }
};

FocusHistoryFetchResult focusDay(std::initializer_list<const char *> ids, qint64 total)
{
    FocusHistoryResponse r;
    for (const char *id : ids) {
        r.records.append(FocusHistoryRecord { QString::fromUtf8(id), 1, 60, 0, 0, {} });
    }
    r.totalFocusLength = total;
    return { r, {} };
}

QStringList focusIds(const FocusHistoryState &s)
{
    QStringList ids;
    for (const FocusHistoryEntry &e : s.records) {
        ids.append(e.record.tomatoIndexId);
    }
    return ids;
}

class FocusHistoryNotifierTest : public NetTest
{
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        Clock::setInstance(&clock);
    }
    void TearDown() override
    {
        Clock::setInstance(nullptr);
        DioManager::setInstance(nullptr);
        NetTest::TearDown();
    }
    void signInAs(qint64 userId)
    {
        UserInfo info = UserInfo::signedOut();
        info.userId = userId;
        info.token = SecretText(userId == -1 ? QString() : QStringLiteral("tok"));
        providers->container().read(userInfoProvider).set(info);
    }
    FocusHistoryNotifier &make()
    {
        notifier
            = std::make_unique<FocusHistoryNotifier>(providers->container().read(userInfoProvider), remote);
        return *notifier;
    }
    void settle() { QCoreApplication::processEvents(); }

    const QDate today { 2026, 3, 10 };
    FakeClock clock { QDateTime(QDate(2026, 3, 10), QTime(9, 30)) };
    FakeFocusHistoryRemote remote;
    std::unique_ptr<FocusHistoryNotifier> notifier;
};

} // namespace

// A signed-in history starts loading today at once; a signed-out one starts idle and asks nothing.
TEST_F(FocusHistoryNotifierTest, StartsAtTodayAndLoadsOnlyWhenSignedIn)
{
    make();
    EXPECT_FALSE(notifier->value().isLoggedIn);
    EXPECT_FALSE(notifier->value().isLoading);
    EXPECT_EQ(notifier->value().selectedDate, QDateTime(today, QTime(0, 0)));
    EXPECT_TRUE(remote.fetched.isEmpty());

    remote.days[today] = focusDay({ "a", "b" }, 120);
    signInAs(12);
    settle();
    EXPECT_EQ(remote.fetched, QList<QDate> { today });
    EXPECT_EQ(focusIds(notifier->value()), (QStringList { "a", "b" }));
    EXPECT_EQ(notifier->value().totalFocusLength, 120);
    EXPECT_TRUE(notifier->value().isLoggedIn);
    EXPECT_FALSE(notifier->value().isLoading);

    // Signing out empties the history without a request.
    signInAs(-1);
    EXPECT_TRUE(notifier->value().records.isEmpty());
    EXPECT_EQ(notifier->value().totalFocusLength, 0);
    EXPECT_FALSE(notifier->value().isLoggedIn);
    EXPECT_EQ(remote.fetched.size(), 1);
}

// A failed load of another day shows no records under the new date; a failed refresh of the same
// day keeps its list. Both show the error and end not loading.
TEST_F(FocusHistoryNotifierTest, AFailedLoadNeverShowsAnotherDaysRecords)
{
    signInAs(12);
    remote.days[today] = focusDay({ "today" }, 60);
    make();
    settle();
    ASSERT_EQ(focusIds(notifier->value()), QStringList { "today" });

    const QDate yesterday = today.addDays(-1);
    drive(notifier->changeDate(QDateTime(yesterday, QTime(23, 59))));
    EXPECT_EQ(notifier->value().selectedDate, QDateTime(yesterday, QTime(0, 0)));
    EXPECT_TRUE(notifier->value().records.isEmpty());
    EXPECT_EQ(notifier->value().totalFocusLength, 0);
    EXPECT_TRUE(notifier->value().errorMessage.has_value());
    EXPECT_FALSE(notifier->value().isLoading);

    drive(notifier->changeDate(QDateTime(today, QTime(8, 0))));
    ASSERT_EQ(focusIds(notifier->value()), QStringList { "today" });
    remote.days.remove(today);
    drive(notifier->refresh());
    EXPECT_EQ(focusIds(notifier->value()), QStringList { "today" });
    EXPECT_EQ(notifier->value().totalFocusLength, 60);
    EXPECT_EQ(notifier->value().errorMessage, std::optional<QString>(QStringLiteral("Exception: ")));
}

// When the user picks another day before the first day's reply arrives, the late reply is dropped:
// the list shown always belongs to the chosen day.
TEST_F(FocusHistoryNotifierTest, ALateReplyForADayNoLongerChosenIsDropped)
{
    signInAs(12);
    const QDate other = today.addDays(-3);
    FocusReplyGate todayGate;
    remote.gates[today] = &todayGate;
    remote.days[today] = focusDay({ "today" }, 60);
    remote.days[other] = focusDay({ "other" }, 1500);
    make();
    EXPECT_TRUE(notifier->value().isLoading);

    drive(notifier->changeDate(QDateTime(other, QTime(12, 0))));
    Q_EMIT todayGate.opened();
    settle();
    EXPECT_EQ(notifier->value().selectedDate, QDateTime(other, QTime(0, 0)));
    EXPECT_EQ(focusIds(notifier->value()), QStringList { "other" });
    EXPECT_EQ(notifier->value().totalFocusLength, 1500);
    EXPECT_FALSE(notifier->value().isLoading);
}

// Adding and deleting: refused with a toast and no request when signed out or outside the chosen
// day; an empty id does nothing; a success fetches the day again and takes the server's total.
TEST_F(FocusHistoryNotifierTest, AddAndDeleteGuardsAndReload)
{
    make();
    const QDateTime nine(today, QTime(9, 0));
    EXPECT_FALSE(drive(notifier->addManualRecord(nine, nine.addSecs(1500), std::nullopt, 1)));
    EXPECT_FALSE(drive(notifier->deleteRecord(QStringLiteral("x"))));
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts.at(0).second, QStringLiteral("请先登录后再操作"));

    signInAs(12);
    settle();
    toasts.clear();
    EXPECT_FALSE(drive(notifier->addManualRecord(
        QDateTime(today, QTime(23, 50)), QDateTime(today.addDays(1), QTime(0, 15)), std::nullopt, 1)));
    EXPECT_EQ(toasts.value(0).second, QStringLiteral("仅支持补录所选日期的专注记录"));
    EXPECT_FALSE(drive(notifier->deleteRecord(QString())));
    EXPECT_TRUE(remote.deleted.isEmpty());

    const qsizetype fetchesBefore = remote.fetched.size();
    remote.days[today] = focusDay({ "new" }, 3720);
    EXPECT_TRUE(drive(notifier->addManualRecord(nine, nine.addSecs(1500), QStringLiteral("todo"), 2)));
    EXPECT_EQ(remote.fetched.size(), fetchesBefore + 1);
    EXPECT_EQ(notifier->value().totalFocusLength, 3720);

    remote.callResult = { false, QStringLiteral("Exception: 专注记录不存在") };
    EXPECT_FALSE(drive(notifier->deleteRecord(QStringLiteral("new"))));
    EXPECT_EQ(toasts.last().second, QStringLiteral("删除失败，请稍后重试"));
    EXPECT_FALSE(drive(notifier->addManualRecord(nine, nine.addSecs(60), std::nullopt, 1)));
    EXPECT_EQ(toasts.last().second, QStringLiteral("补录失败，请稍后重试"));
    EXPECT_EQ(focusIds(notifier->value()), QStringList { "new" });
}

// The client asks for one day by a zero-padded date and reads a reply leniently where keys are
// missing, but refuses one whose values are of the wrong kind.
TEST_F(FocusHistoryNotifierTest, TheServiceAsksForTheDayAndDecodesTheReply)
{
    ScriptedDio dio;
    DioManager::setInstance(&dio);
    signIn(12);
    FocusHistoryRemoteService service;
    dio.replyEnvelope(200, QStringLiteral("ok"),
        QJsonDocument::fromJson(R"({"records": [{"tomatoIndexId": "t1", "tomatoType": 2, "focusLength": 45.9,
            "startTime": 1700000000000, "endTime": 1700000045000, "todoIndexId": "x", "todoTitle": "读书"},
            {"focusLength": 60}], "totalFocusLength": 105})")
            .object());
    const FocusHistoryFetchResult ok = drive(service.fetchFocusHistory(QDate(987, 4, 5)));
    ASSERT_TRUE(ok.data) << ok.errorText.toStdString();
    ASSERT_EQ(ok.data->records.size(), 2);
    EXPECT_EQ(ok.data->records.at(0),
        (FocusHistoryRecord {
            QStringLiteral("t1"), 2, 45, 1700000000000, 1700000045000, QStringLiteral("读书") }));
    EXPECT_EQ(ok.data->records.at(1), (FocusHistoryRecord { {}, 0, 60, 0, 0, {} }));
    // Local times (Asia/Shanghai), the type, and the length as the card shows them.
    EXPECT_EQ(ok.data->records.at(0).summaryLine(), QStringLiteral("06:13 - 06:14 · 正计时 · 45s"));
    EXPECT_EQ(ok.data->totalFocusLength, 105);
    ASSERT_EQ(dio.asked.size(), 1);
    EXPECT_EQ(dio.asked.at(0).method, ApiMethod::GET);
    EXPECT_EQ(dio.asked.at(0).path, QStringLiteral("/statistics/getFocusDetails/v1"));
    EXPECT_EQ(
        dio.asked.at(0).params.value(QLatin1String("targetDate")).toString(), QStringLiteral("0987-04-05"));

    dio.replyEnvelope(200, QStringLiteral("ok"),
        QJsonDocument::fromJson(R"({"records": [{"tomatoIndexId": 5}], "totalFocusLength": 0})").object());
    EXPECT_FALSE(drive(service.fetchFocusHistory(QDate(2026, 3, 10))).data);
    dio.replyEnvelope(40400, QStringLiteral("专注记录不存在"));
    const FocusHistoryCallResult refused = drive(service.deleteFocusRecord(QStringLiteral("t1")));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.errorText, QStringLiteral("Exception: 专注记录不存在"));
    EXPECT_EQ(dio.asked.last().form.value(QLatin1String("tomatoIndexId")).toString(), QStringLiteral("t1"));
}

// The panel width is read within 360..480 and changes (and is stored) only by half a pixel or more.
TEST_F(FocusHistoryNotifierTest, PanelWidthIsClampedAndStoredOnlyOnRealChanges)
{
    const QList<std::pair<double, double>> stored { { 300, 360 }, { 500, 480 }, { 420.5, 420.5 } };
    for (const auto &[saved, read] : stored) {
        drive(SpUtil::saveData<double>(FocusHistoryLayoutNotifier::kWidthKey, saved));
        EXPECT_EQ(FocusHistoryLayoutNotifier().value(), read) << saved;
    }
    drive(SpUtil::remove(FocusHistoryLayoutNotifier::kWidthKey));
    FocusHistoryLayoutNotifier width;
    EXPECT_EQ(width.value(), 400);
    width.updateWidthBy(0.3);
    EXPECT_EQ(width.value(), 400);
    EXPECT_FALSE(SpUtil::contains(FocusHistoryLayoutNotifier::kWidthKey).value_or(true));
    width.updateWidthBy(200);
    EXPECT_EQ(width.value(), 480);
    SpUtil::flush();
    EXPECT_EQ(SpUtil::getData<double>(FocusHistoryLayoutNotifier::kWidthKey, 0), 480);
}

#include "FocusHistoryNotifierTest.moc"
