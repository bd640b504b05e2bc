#include "core/tasks/TaskTestSupport.h"

#include "core/db/DaoSupport.h"
#include "core/db/SummaryDao.h"
#include "core/schedule/SummaryOperations.h"
#include "core/schedule/WeekSummaryRange.h"
#include "core/schedule/WeekSummaryStream.h"

#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

QDateTime summaryLocalAt(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

qint64 summaryMsAt(int y, int m, int d, int h = 0, int min = 0)
{
    return summaryLocalAt(y, m, d, h, min).toMSecsSinceEpoch();
}

class WeekSummaryTest : public TaskDbTest
{
protected:
    static QList<Summary> allSummaries()
    {
        return drive(DaoSupport::queryList<Summary>(QStringLiteral("SELECT * FROM Summary ORDER BY id")));
    }
    static Summary storedSummary(const QString &summaryIndexId)
    {
        const std::optional<Summary> row
            = drive(SummaryDao::instance().getSummaryWithIndexId(summaryIndexId));
        EXPECT_TRUE(row.has_value()) << summaryIndexId.toStdString();
        return row.value_or(Summary {});
    }
    static std::optional<Summary> weekSummary(const QDateTime &weekStart)
    {
        const WeekSummaryRange range = WeekSummaryRange::of(weekStart);
        return drive(SummaryService::instance().findByTypeAndDateRange(range.start, range.end));
    }
    // A summary as sync or an earlier version of the program left it.
    static void putSummary(const QString &id, qint64 startDate, qint64 syncState = 100, qint64 userId = -1,
        qint64 syncTime = 1, const QString &content = QStringLiteral("[{\"insert\":\"old\\n\"}]"))
    {
        drive(SummaryDao::instance().insert(Summary { .summaryIndexId = id,
                                                .summaryType = 2,
                                                .title = QStringLiteral("周总结"),
                                                .content = content,
                                                .generateTime = 5,
                                                .startDate = startDate,
                                                .endDate = startDate + WeekSummaryRange::kSixDaysMs,
                                                .syncState = syncState,
                                                .syncTime = syncTime,
                                                .version = 3,
                                                .userId = userId,
                                                .serverRev = syncState == 0 ? 0 : 9 },
            false));
    }

    SummaryOperations &ops = globalProviderContainer().read(summaryOperationsProvider);
};

} // namespace

// A week is keyed by the local midnight of its first day whatever time of day comes with it, and
// ends six days of 86,400,000 ms later (a Monday week at the following Sunday's midnight).
TEST(WeekSummaryRangeTest, KeysAWeekByItsFirstMidnight)
{
    struct Row
    {
        QDateTime weekStart;
        QDateTime start;
    };
    const Row rows[] = {
        { summaryLocalAt(2025, 5, 12), summaryLocalAt(2025, 5, 12) },
        { summaryLocalAt(2025, 5, 12, 15, 37), summaryLocalAt(2025, 5, 12) },
        { summaryLocalAt(2025, 5, 11, 23, 59), summaryLocalAt(2025, 5, 11) },
        { summaryLocalAt(2025, 12, 28, 8, 0), summaryLocalAt(2025, 12, 28) },
    };
    for (const Row &row : rows) {
        const WeekSummaryRange range = WeekSummaryRange::of(row.weekStart);
        EXPECT_EQ(range.start, row.start.toMSecsSinceEpoch()) << row.weekStart.toString().toStdString();
        EXPECT_EQ(range.end - range.start, 518'400'000);
        EXPECT_EQ(range.windowFrom, row.start.toMSecsSinceEpoch());
        EXPECT_EQ(range.windowTo, row.start.addDays(1).toMSecsSinceEpoch());
    }
    EXPECT_EQ(WeekSummaryRange::of(summaryLocalAt(2025, 5, 12)).end, summaryMsAt(2025, 5, 18));
}

// The first save of a week inserts its summary (stamped as new, owned by the user of the
// settings store), later saves rewrite the same row one version on; an uploaded summary becomes
// changed; each write queues the summary's upload and asks for a run.
TEST_F(WeekSummaryTest, FirstSaveInsertsLaterSavesUpdate)
{
    setUser(5);
    const QDateTime monday = summaryLocalAt(2025, 3, 3);
    EXPECT_FALSE(weekSummary(monday).has_value());

    const Summary first
        = drive(ops.createOrUpdateWeekSummary(monday, QStringLiteral("[{\"insert\":\"a\\n\"}]")));
    ASSERT_FALSE(first.summaryIndexId.isEmpty());
    EXPECT_TRUE(first.id.has_value());
    EXPECT_EQ(first.summaryType, 2);
    EXPECT_EQ(first.title, QStringLiteral("周总结"));
    EXPECT_EQ(first.startDate, summaryMsAt(2025, 3, 3));
    EXPECT_EQ(first.endDate, summaryMsAt(2025, 3, 9));
    EXPECT_EQ(first.generateTime, clock->nowMs());
    EXPECT_EQ(first.syncTime, clock->nowMs());
    EXPECT_EQ(first.syncState, 0);
    EXPECT_EQ(first.version, 0);
    EXPECT_EQ(first.userId, 5);

    clock->advance(60'000);
    drive(ops.createOrUpdateWeekSummary(monday, QStringLiteral("[{\"insert\":\"ab\\n\"}]")));
    Summary row = storedSummary(first.summaryIndexId);
    EXPECT_EQ(row.content, QStringLiteral("[{\"insert\":\"ab\\n\"}]"));
    EXPECT_EQ(row.version, 1);
    EXPECT_EQ(row.syncState, 0);
    EXPECT_EQ(row.syncTime, clock->nowMs());
    EXPECT_EQ(row.generateTime, first.generateTime);

    // As the upload run leaves it.
    drive(SummaryDao::instance().update(row.copyWith({ .syncState = 100, .serverRev = 4 }), false));
    drive(ops.createOrUpdateWeekSummary(monday, QStringLiteral("[{\"insert\":\"abc\\n\"}]")));
    row = storedSummary(first.summaryIndexId);
    EXPECT_EQ(row.syncState, 1);
    EXPECT_EQ(row.version, 2);
    EXPECT_EQ(row.serverRev, 4);

    EXPECT_EQ(allSummaries().size(), 1);
    EXPECT_EQ(intents.idsOf(QStringLiteral("summary")), QStringList(3, first.summaryIndexId));
    EXPECT_EQ(pushes, 3);
}

// Saves of one week that overlap (the page saves on every keystroke) make one summary, not one
// per first save, and what is stored at the end is the latest content.
TEST_F(WeekSummaryTest, OverlappingFirstSavesMakeOneSummary)
{
    const QDateTime sunday = summaryLocalAt(2025, 3, 2);
    std::vector<QCoro::Task<Summary>> saves;
    for (const char *text : { "a", "ab", "abc", "abcd" }) {
        saves.push_back(ops.createOrUpdateWeekSummary(
            sunday, QStringLiteral("[{\"insert\":\"%1\\n\"}]").arg(QLatin1String(text))));
    }
    QStringList ids;
    for (QCoro::Task<Summary> &save : saves) {
        ids.append(drive(std::move(save)).summaryIndexId);
    }
    const QList<Summary> rows = allSummaries();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().content, QStringLiteral("[{\"insert\":\"abcd\\n\"}]"));
    EXPECT_EQ(ids, QStringList(4, rows.first().summaryIndexId));
    // The two middle saves were taken over by the last one.
    EXPECT_LE(rows.first().version, 1);
}

// A week finds the summary stored for its first day, at midnight or keyed by a time of that day;
// an exact one wins; one written for another first weekday (a day before or after), another
// user's, a deleted one or one of another week is not found.
TEST_F(WeekSummaryTest, FindsSummariesOfTheWeekByItsFirstDay)
{
    struct Row
    {
        const char *name;
        qint64 storedStart;
        QDateTime weekStart;
        bool found;
    };
    const Row rows[] = {
        { "same first day", summaryMsAt(2025, 3, 3), summaryLocalAt(2025, 3, 3), true },
        { "keyed by time of day", summaryMsAt(2025, 3, 3, 14, 25), summaryLocalAt(2025, 3, 3), true },
        { "keyed by the day's last minute", summaryMsAt(2025, 3, 3, 23, 59), summaryLocalAt(2025, 3, 3), true },
        { "sunday summary, monday week", summaryMsAt(2025, 3, 2), summaryLocalAt(2025, 3, 3), false },
        { "monday summary, sunday week", summaryMsAt(2025, 3, 3), summaryLocalAt(2025, 3, 2), false },
        { "keyed by time of day, sunday week", summaryMsAt(2025, 3, 3, 14, 25), summaryLocalAt(2025, 3, 2),
            false },
        { "week after", summaryMsAt(2025, 3, 10), summaryLocalAt(2025, 3, 3), false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        drive(DaoSupport::remove(QStringLiteral("Summary")));
        putSummary(QStringLiteral("S"), row.storedStart);
        const std::optional<Summary> found = weekSummary(row.weekStart);
        EXPECT_EQ(found.has_value(), row.found);
    }

    drive(DaoSupport::remove(QStringLiteral("Summary")));
    putSummary(QStringLiteral("timed"), summaryMsAt(2025, 3, 3, 9, 30), 100, -1, 50);
    putSummary(QStringLiteral("monday"), summaryMsAt(2025, 3, 3), 100, -1, 10);
    putSummary(QStringLiteral("deleted"), summaryMsAt(2025, 3, 3), -1, -1, 90);
    putSummary(QStringLiteral("other user"), summaryMsAt(2025, 3, 3), 100, 8, 99);
    EXPECT_EQ(weekSummary(summaryLocalAt(2025, 3, 3))->summaryIndexId, QStringLiteral("monday"));
    drive(DaoSupport::remove(QStringLiteral("Summary"), QStringLiteral("summaryIndexId = ?"), { QStringLiteral("monday") }));
    EXPECT_EQ(weekSummary(summaryLocalAt(2025, 3, 3))->summaryIndexId, QStringLiteral("timed"));
    setUser(8);
    EXPECT_EQ(weekSummary(summaryLocalAt(2025, 3, 3))->summaryIndexId, QStringLiteral("other user"));
}

// After the week start changes, the summaries written for the former first days are no longer
// found and stay stored: saving the new week makes a summary of its own, and changing the
// setting back finds the first one again, unchanged. Saving a summary keyed by a time of the
// first day rewrites its content and keeps its dates (what other devices find it by).
TEST_F(WeekSummaryTest, SummariesFollowTheWeeksFirstDay)
{
    const Summary sunday = drive(
        ops.createOrUpdateWeekSummary(summaryLocalAt(2025, 3, 2), QStringLiteral("[{\"insert\":\"周日起\\n\"}]")));
    EXPECT_FALSE(weekSummary(summaryLocalAt(2025, 3, 3)).has_value());
    const Summary monday = drive(
        ops.createOrUpdateWeekSummary(summaryLocalAt(2025, 3, 3), QStringLiteral("[{\"insert\":\"周一起\\n\"}]")));
    EXPECT_NE(monday.summaryIndexId, sunday.summaryIndexId);
    EXPECT_EQ(allSummaries().size(), 2);
    EXPECT_EQ(weekSummary(summaryLocalAt(2025, 3, 2))->content, sunday.content);
    EXPECT_EQ(storedSummary(sunday.summaryIndexId).version, 0);

    drive(DaoSupport::remove(QStringLiteral("Summary")));
    putSummary(QStringLiteral("S"), summaryMsAt(2025, 3, 3, 9, 30));
    const Summary saved = drive(ops.createOrUpdateWeekSummary(
        summaryLocalAt(2025, 3, 3), QStringLiteral("[{\"insert\":\"new\\n\"}]")));
    EXPECT_EQ(saved.summaryIndexId, QStringLiteral("S"));
    const Summary row = storedSummary(QStringLiteral("S"));
    EXPECT_EQ(row.content, QStringLiteral("[{\"insert\":\"new\\n\"}]"));
    EXPECT_EQ(row.startDate, summaryMsAt(2025, 3, 3, 9, 30));
    EXPECT_EQ(row.endDate, summaryMsAt(2025, 3, 3, 9, 30) + WeekSummaryRange::kSixDaysMs);
    EXPECT_EQ(row.syncState, 1);
    EXPECT_EQ(allSummaries().size(), 1);
}

// Deleting: a summary never uploaded goes at once, an uploaded one stays as a tombstone for the
// upload; either way its intent is queued, the week has no summary any more, and the next save
// makes a new one under a new id.
TEST_F(WeekSummaryTest, DeleteRemovesOrLeavesATombstone)
{
    const QDateTime monday = summaryLocalAt(2025, 3, 3);
    const Summary fresh
        = drive(ops.createOrUpdateWeekSummary(monday, QStringLiteral("[{\"insert\":\"a\\n\"}]")));
    drive(ops.remove(monday, fresh));
    EXPECT_TRUE(allSummaries().isEmpty());
    EXPECT_FALSE(weekSummary(monday).has_value());

    putSummary(QStringLiteral("up"), summaryMsAt(2025, 3, 3));
    drive(ops.remove(monday, Summary { .summaryIndexId = QStringLiteral("up") }));
    const Summary tombstone = storedSummary(QStringLiteral("up"));
    EXPECT_EQ(tombstone.syncState, -1);
    EXPECT_EQ(tombstone.version, 4);
    EXPECT_EQ(tombstone.serverRev, 9);
    EXPECT_EQ(tombstone.syncTime, clock->nowMs());
    EXPECT_FALSE(weekSummary(monday).has_value());

    const Summary next
        = drive(ops.createOrUpdateWeekSummary(monday, QStringLiteral("[{\"insert\":\"b\\n\"}]")));
    EXPECT_NE(next.summaryIndexId, QStringLiteral("up"));
    EXPECT_NE(next.summaryIndexId, fresh.summaryIndexId);
    const QStringList queued = intents.idsOf(QStringLiteral("summary"));
    EXPECT_TRUE(queued.contains(fresh.summaryIndexId));
    EXPECT_TRUE(queued.contains(QStringLiteral("up")));
}

// A deletion confirmed while saves of the week are being written or still waiting wins: the
// saves handed in before it neither make the summary again nor bring its tombstone back, and the
// next save makes a new summary.
TEST_F(WeekSummaryTest, DeletionWinsOverSavesHandedInBeforeIt)
{
    const QDateTime monday = summaryLocalAt(2025, 3, 3);
    const auto delta = [](const char *text) {
        return QStringLiteral("[{\"insert\":\"%1\\n\"}]").arg(QLatin1String(text));
    };
    for (const bool uploaded : { false, true }) {
        SCOPED_TRACE(uploaded ? "uploaded" : "never uploaded");
        drive(DaoSupport::remove(QStringLiteral("Summary")));
        Summary shown;
        if (uploaded) {
            putSummary(QStringLiteral("up"), summaryMsAt(2025, 3, 3));
            shown = storedSummary(QStringLiteral("up"));
        } else {
            shown = drive(ops.createOrUpdateWeekSummary(monday, delta("a")));
        }
        QCoro::Task<Summary> writing = ops.createOrUpdateWeekSummary(monday, delta("ab"));
        QCoro::Task<Summary> waiting = ops.createOrUpdateWeekSummary(monday, delta("abc"));
        QCoro::Task<void> deleting = ops.remove(monday, shown);
        drive(std::move(writing));
        drive(std::move(waiting));
        drive(std::move(deleting));
        EXPECT_FALSE(weekSummary(monday).has_value());
        const QList<Summary> rows = allSummaries();
        if (uploaded) {
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows.first().summaryIndexId, shown.summaryIndexId);
            EXPECT_EQ(rows.first().syncState, -1);
        } else {
            EXPECT_TRUE(rows.isEmpty());
        }

        const Summary next = drive(ops.createOrUpdateWeekSummary(monday, delta("new")));
        EXPECT_NE(next.summaryIndexId, shown.summaryIndexId);
        ASSERT_TRUE(weekSummary(monday).has_value());
        EXPECT_EQ(weekSummary(monday)->content, delta("new"));
    }
}

// An editor left open on a summary saves its copy after the summary was deleted here and after an
// upload's answer gave it a newer revision: it stays deleted, on the newer revision.
TEST_F(WeekSummaryTest, EditorSavingAfterTheDeletionKeepsTheSummaryDeleted)
{
    putSummary(QStringLiteral("up"), summaryMsAt(2025, 3, 3));
    const Summary copy = storedSummary(QStringLiteral("up"));
    drive(SummaryDao::instance().update(copy.copyWith({ .serverRev = 12 }), false));
    drive(ops.remove(summaryLocalAt(2025, 3, 3), copy));
    drive(SummaryService::instance().update(
        copy.copyWith({ .content = QStringLiteral("[{\"insert\":\"late\\n\"}]") })));
    const Summary after = storedSummary(QStringLiteral("up"));
    EXPECT_EQ(std::tuple(after.syncState, after.serverRev, after.version), std::tuple(-1, 12, 5));
    EXPECT_FALSE(weekSummary(summaryLocalAt(2025, 3, 3)).has_value());
}

// The week's live summary: none for a week without one, then each change, and it starts over for
// the user who signs in.
TEST_F(WeekSummaryTest, StreamFollowsTheWeekAndTheUser)
{
    auto &user = globalProviderContainer().read(userInfoProvider);
    WeekSummaryStream stream(summaryLocalAt(2025, 3, 3, 18, 0), user);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream.value().has_value(); }));
    EXPECT_FALSE(stream.value()->has_value());

    drive(
        ops.createOrUpdateWeekSummary(summaryLocalAt(2025, 3, 3), QStringLiteral("[{\"insert\":\"a\\n\"}]")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream.value() && stream.value()->has_value(); }));
    EXPECT_EQ(stream.value()->value().content, QStringLiteral("[{\"insert\":\"a\\n\"}]"));

    UserInfo signedIn = user.value();
    signedIn.userId = 12;
    user.set(signedIn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream.value() && !stream.value()->has_value(); }));
}
