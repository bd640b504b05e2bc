#include "CalendarFixture.h"

#include "core/base/Clock.h"
#include "core/calendar/ChineseHolidayNotifier.h"
#include "core/calendar/FestivalUtil.h"
#include "core/calendar/HolidayFetcher.h"

#include <QSignalSpy>

using namespace tarnwick;

namespace {

class FakeHolidayFetcher : public HolidayFetcher
{
public:
    int calls = 0;
    qint64 delayMs = 0;
    bool fail = false;
    Reply reply;

    QCoro::Task<Reply> fetchChineseHoliday() override
    {
        ++calls;
        if (delayMs > 0) {
            co_await ClockDelay { delayMs };
        }
        if (fail) {
            throw std::runtime_error("decoder failed");
        }
        co_return reply;
    }
};

// QCoro::waitFor never returns for a task that ends in an exception, so the test awaits it here.
QCoro::Task<bool> throwsRuntimeError(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::runtime_error &) {
        co_return true;
    }
    co_return false;
}

HolidayFetcher::Reply success()
{
    ChineseHolidayData data;
    data.maxUpdateTime = QStringLiteral("2024-12-01 10:00:00");
    data.holidays = { { "2025-01-01", "元旦" }, { "2025-01-28", "春节" } };
    data.workdays = { { "2025-01-26", "春节" } };
    return { 200, QStringLiteral("ok"), data };
}

class ChineseHolidayTest : public test::CalendarFixture
{
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        HolidayFetcher::install(&fetcher);
    }
    void TearDown() override
    {
        HolidayFetcher::install(nullptr);
        CalendarFixture::TearDown();
    }

    ChineseHolidayNotifier &notifier() { return globalProviderContainer().read(chineseHolidayProvider); }
    void refresh() { QCoro::waitFor(notifier().refreshIfNeeded()); }
    void store(const QString &holidays, const QString &workdays)
    {
        QCoro::waitFor(SpUtil::putString(ChineseHolidayNotifier::kHolidaysJsonKey, holidays));
        QCoro::waitFor(SpUtil::putString(ChineseHolidayNotifier::kWorkdaysJsonKey, workdays));
    }

    FakeHolidayFetcher fetcher;
};

} // namespace

// Stored lists give each day its mark; a day in both lists is a working day; with nothing stored
// every day is ordinary.
TEST_F(ChineseHolidayTest, MarksFromTheStoredLists)
{
    EXPECT_EQ(FestivalUtil::getDayRestState(QDate(2025, 1, 1)), 0);
    store(R"([{"date":"2025-01-01","name":"元旦"},{"date":"2025-2-4","name":"春节"},)"
          R"({"date":"2025/02/05","name":"x"},{"date":"2025-10-08"},{"name":"无日期"},7,)"
          R"({"date":"2025-01-26","name":"两个"}])",
        R"([{"date":"2025-01-26","name":"春节"},{"date":"2025-xx-01"}])");
    ScopedProviderContainer fresh;
    EXPECT_EQ(FestivalUtil::getDayRestState(QDate(2025, 1, 1)), 1);
    EXPECT_EQ(FestivalUtil::getDayRestState(QDate(2025, 2, 4)), 1);
    EXPECT_EQ(FestivalUtil::getDayRestState(QDate(2025, 2, 5)), 0);
    EXPECT_EQ(FestivalUtil::getDayRestState(QDate(2025, 10, 8)), 1);
    EXPECT_EQ(FestivalUtil::getDayRestState(QDate(2025, 1, 26)), 2);
    EXPECT_EQ(FestivalUtil::getDayRestState(QDate(2025, 1, 2)), 0);
}

// A damaged stored text is logged and ignored; the other list still loads.
TEST_F(ChineseHolidayTest, DamagedStoredJsonIsIgnored)
{
    store(R"([{"date":"2025-01-01","name":"元旦"},)", R"([{"date":"2025-01-26","name":"春节"}])");
    const ChineseHolidayState state = ChineseHolidayNotifier::loadFromLocal();
    EXPECT_TRUE(state.holidays.isEmpty());
    EXPECT_EQ(state.workdays, QSet<int> { 20250126 });
    ASSERT_FALSE(logLines.isEmpty());
    EXPECT_TRUE(logLines.last().startsWith("ChineseHolidayNotifier load local parse failed: "));

    store(R"({"date":"2025-01-01"})", "not json");
    EXPECT_EQ(ChineseHolidayNotifier::loadFromLocal(), ChineseHolidayState {});
}

// A successful fetch stores the lists and the bookkeeping keys, publishes the new state and
// prevents any further request until the local date changes.
TEST_F(ChineseHolidayTest, SuccessStoresPublishesAndWaitsForTheNextDay)
{
    clock().jumpTo(at(2024, 12, 20, 8, 0));
    fetcher.reply = success();
    QSignalSpy changed(&notifier(), &NotifierBase::changed);
    refresh();
    EXPECT_EQ(fetcher.calls, 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(notifier().value().holidays, (QSet<int> { 20250101, 20250128 }));
    EXPECT_EQ(FestivalUtil::getDayRestState(QDate(2025, 1, 26)), 2);
    EXPECT_EQ(SpUtil::getString(ChineseHolidayNotifier::kHolidaysJsonKey, ""),
        QString(R"([{"date":"2025-01-01","name":"元旦"},{"date":"2025-01-28","name":"春节"}])"));
    EXPECT_EQ(SpUtil::getString(ChineseHolidayNotifier::kLastFetchDayKey, ""), QString("2024-12-20"));
    EXPECT_EQ(
        SpUtil::getString(ChineseHolidayNotifier::kMaxUpdateTimeKey, ""), QString("2024-12-01 10:00:00"));

    clock().jumpTo(at(2024, 12, 20, 23, 59));
    refresh();
    EXPECT_EQ(fetcher.calls, 1);
    clock().jumpTo(at(2024, 12, 21, 0, 1));
    refresh();
    EXPECT_EQ(fetcher.calls, 2);
}

// After a failure, requests wait an hour on the same day and go out at once on the next day;
// a failure leaves the previous lists in place.
TEST_F(ChineseHolidayTest, FailureWaitsAnHourTheSameDay)
{
    store(R"([{"date":"2024-10-01","name":"国庆节"}])", "");
    fetcher.reply = { 404, QStringLiteral("no network"), std::nullopt };
    clock().jumpTo(at(2024, 12, 20, 9, 30));
    refresh();
    EXPECT_EQ(fetcher.calls, 1);
    EXPECT_EQ(SpUtil::getString(ChineseHolidayNotifier::kLastFailDayKey, ""), QString("2024-12-20"));
    EXPECT_EQ(SpUtil::getInt(ChineseHolidayNotifier::kLastFailTsKey, 0),
        at(2024, 12, 20, 9, 30).toMSecsSinceEpoch());

    clock().jumpTo(at(2024, 12, 20, 10, 0));
    refresh();
    EXPECT_EQ(fetcher.calls, 1);
    clock().jumpTo(at(2024, 12, 20, 10, 31));
    refresh();
    EXPECT_EQ(fetcher.calls, 2);
    // A reply of 200 without data is a failure too.
    fetcher.reply = { 200, QStringLiteral("ok"), std::nullopt };
    clock().jumpTo(at(2024, 12, 21, 0, 10));
    refresh();
    EXPECT_EQ(fetcher.calls, 3);
    EXPECT_EQ(SpUtil::getString(ChineseHolidayNotifier::kLastFailDayKey, ""), QString("2024-12-21"));
    EXPECT_EQ(notifier().value().holidays, QSet<int> { 20241001 });

    fetcher.reply = success();
    clock().jumpTo(at(2024, 12, 21, 11, 11));
    refresh();
    EXPECT_EQ(fetcher.calls, 4);
    EXPECT_EQ(SpUtil::getString(ChineseHolidayNotifier::kLastFailDayKey, "x"), QString());
    EXPECT_EQ(SpUtil::getInt(ChineseHolidayNotifier::kLastFailTsKey, -1), 0);
}

// A rejected sign-in (20002, 20003) is not recorded as a failure, so the next call tries again.
TEST_F(ChineseHolidayTest, CredentialRejectionIsNotAFailure)
{
    for (int code : { HolidayFetcher::kTokenInvalid, HolidayFetcher::kTokenExpired }) {
        fetcher.reply = { code, QStringLiteral("token"), std::nullopt };
        refresh();
        EXPECT_FALSE(SpUtil::contains(ChineseHolidayNotifier::kLastFailDayKey).value_or(true));
    }
    EXPECT_EQ(fetcher.calls, 2);
}

// Callers that arrive while a refresh runs share it: one request, all complete together.
TEST_F(ChineseHolidayTest, ConcurrentCallersShareOneRequest)
{
    fetcher.reply = success();
    fetcher.delayMs = 500;
    QCoro::Task<void> first = notifier().refreshIfNeeded();
    QCoro::Task<void> second = notifier().refreshIfNeeded();
    EXPECT_EQ(fetcher.calls, 1);
    EXPECT_FALSE(first.isReady());
    EXPECT_FALSE(second.isReady());
    clock().advance(500);
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
    EXPECT_EQ(fetcher.calls, 1);
    EXPECT_EQ(notifier().value().workdays, QSet<int> { 20250126 });
}

// A refresh that fails with an error hands the error to every caller that waited for it, and
// the next call starts a new refresh.
TEST_F(ChineseHolidayTest, ErrorReachesEveryWaitingCaller)
{
    fetcher.fail = true;
    fetcher.delayMs = 100;
    QCoro::Task<void> first = notifier().refreshIfNeeded();
    QCoro::Task<void> second = notifier().refreshIfNeeded();
    clock().advance(100);
    EXPECT_TRUE(QCoro::waitFor(throwsRuntimeError(std::move(first))));
    EXPECT_TRUE(QCoro::waitFor(throwsRuntimeError(std::move(second))));
    fetcher.fail = false;
    fetcher.delayMs = 0;
    fetcher.reply = success();
    refresh();
    EXPECT_EQ(fetcher.calls, 2);
}

// Without a holiday source nothing is requested and nothing is recorded.
TEST_F(ChineseHolidayTest, NoSourceInstalled)
{
    HolidayFetcher::install(nullptr);
    refresh();
    EXPECT_FALSE(SpUtil::contains(ChineseHolidayNotifier::kLastFailDayKey).value_or(true));
}
