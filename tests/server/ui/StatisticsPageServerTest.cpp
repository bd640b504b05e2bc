#include "../cpp/ServerTestSupport.h"

#include "core/base/FakeClock.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/TomatoDao.h"
#include "core/model/Todo.h"
#include "core/model/Tomato.h"
#include "core/sync/SyncUploadEngine.h"
#include "core/sync/SyncV2All.h"
#include "ui/focus/StatisticsBarChart.h"
#include "ui/focus/StatisticsCardSubWidget.h"
#include "ui/focus/StatisticsPieChart.h"
#include "ui/focus/StatisticsRankedList.h"
#include "ui/focus/StatisticsSettingPage.h"

#include <QJsonArray>
#include <QPointer>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// A signed-in user whose focus records this device uploads to the test server, and a wide window.
class StatisticsPageServerTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        DioManager::instance().setOptions({ .retryDelaysMs = {} });
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        SyncUploadEngine::resetForTests();
        userId = uniqueUserId();
        signInOnServer(userId);
        window = new QWidget;
        window->resize(1280, 800);
        window->show();
    }
    void TearDown() override
    {
        delete window.data();
        QCoreApplication::processEvents();
        SyncV2All::resetSchedulerForTests();
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ServerTest::TearDown();
    }
    QStringList figures(StatisticsSettingPage *page, const char *card)
    {
        QStringList out;
        for (auto *f : page->findChild<QWidget *>(QString::fromLatin1(card))
                           ->findChildren<StatisticsCardSubWidget *>()) {
            out << f->value();
        }
        return out;
    }

    qint64 userId = 0;
    QPointer<QWidget> window;
};

} // namespace

// Two focus periods on one task, uploaded by this device: the page's cards and charts show what
// the server computed from them (count, length, the task's share, the day's bar and the month's).
TEST_F(StatisticsPageServerTest, ChartsShowTheUploadedRecords)
{
    const QString task = QStringLiteral("stats-task-%1").arg(userId);
    drive(CoreDataDao::instance().insert(Todo { .todoIndexId = task,
                                             .title = QStringLiteral("写周报"),
                                             .syncState = 1,
                                             .syncTime = 1000,
                                             .version = 1,
                                             .userId = userId,
                                             .ownerId = userId },
        false));
    // Both periods lie at noon of yesterday, and the page's clock stands at 14:00 of that day:
    // whatever the hour the test runs at, they are inside that day, month and year, before the
    // page's "now", and inside the server's last week (the hour chart's span, by its own clock).
    // The server's days are China's; the tests run in that zone.
    const QDate yesterday = QDateTime::currentDateTime().date().addDays(-1);
    const qint64 first = QDateTime(yesterday, QTime(12, 0)).toMSecsSinceEpoch();
    const struct
    {
        const char *id;
        qint64 start;
        qint64 length;
    } periods[] = { { "a", first, 1500 }, { "b", first + 1600 * 1000, 600 } };
    for (const auto &p : periods) {
        drive(TomatoDao::instance().insertTomato(
            Tomato { .tomatoIndexId = QStringLiteral("stats-%1-%2").arg(userId).arg(p.id),
                .todoIndexId = task,
                .focusLength = p.length,
                .startTime = p.start,
                .endTime = p.start + p.length * 1000,
                .syncState = 1,
                .userId = userId }));
    }
    drive(SyncV2All::push());
    const QJsonArray onServer = control(QStringLiteral("/__test/sync/records"), { { "userId", userId } })
                                    .value(QStringLiteral("tomato"))
                                    .toArray();
    ASSERT_EQ(onServer.size(), 2);

    ScopedFakeClock clock { QDateTime(yesterday, QTime(14, 0)) };
    auto *page = new StatisticsSettingPage(window);
    page->resize(window->size());
    page->show();
    ASSERT_TRUE(processEventsUntil([&] { return page->state().statisticsData.has_value(); }, 60000));
    QCoreApplication::processEvents();

    EXPECT_EQ(figures(page, "statisticsTotalCard"), QStringList({ "2", "35m", "0" }));
    EXPECT_EQ(figures(page, "statisticsDayCard").mid(0, 2), QStringList({ "2", "35m" }));
    EXPECT_EQ(page->pieChart()->sectionTitles(), QStringList({ QStringLiteral("写周报") }));
    EXPECT_EQ(page->pieChart()->sectionValues(), QList<qint64>({ 2100 }));
    ASSERT_EQ(page->rankedList()->rows().size(), 1);
    EXPECT_EQ(page->rankedList()->rows().first().focusLength, 2100);
    EXPECT_EQ(page->monthChart()->values().at(yesterday.day() - 1), 2100);
    EXPECT_EQ(page->yearChart()->values().at(yesterday.month() - 1), 2100);
    EXPECT_GT(page->hourChart()->values().at(12), 0);
}
