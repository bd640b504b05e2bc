#include "../cpp/ServerTestSupport.h"

#include "core/account/UserInfo.h"
#include "core/base/FakeClock.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/focus/CurrentFocusTodoNotifier.h"
#include "core/focus/FocusHistoryNotifier.h"
#include "core/focus/TomatoController.h"
#include "core/model/Todo.h"
#include "core/sync/SyncV2All.h"
#include "ui/focus/FocusHistoryAddRecordDialog.h"
#include "ui/focus/FocusHistoryListModel.h"
#include "ui/focus/FocusHistoryPage.h"
#include "ui/focus/TomatoPage.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/MonthCalendarWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QTest>
#include <QUuid>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// A user signed in on the test server with their own database, a wide window, and a fake clock at
// 10:00 today (China Standard Time, as the tests run), so a 25-minute period runs at once.
class FocusHistoryServerTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        DioManager::instance().setOptions({ .retryDelaysMs = {} });
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        SyncV2All::resetSchedulerForTests();
        userId = uniqueUserId();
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

    // Signed in as the sign-in pages do it: the server knows the session, and the new user is
    // published before it is stored (nothing of it stored beforehand).
    void signInHere()
    {
        token = QStringLiteral("token-") + QUuid::createUuid().toString(QUuid::Id128);
        control(QStringLiteral("/__test/user"), { { "userId", userId }, { "token", token } });
        UserInfo info;
        info.userId = userId;
        info.username = QStringLiteral("专注的人");
        info.token = token;
        drive(providers->container().read(userInfoProvider).saveUserInfo(info));
    }
    // Records and tasks one of the user's other devices synced.
    // Answers the server's revision of the last row.
    qint64 syncedElsewhere(const QString &entity, const QString &idKey, const QList<QJsonObject> &rows)
    {
        QJsonArray mutations;
        for (QJsonObject row : rows) {
            row.insert(QStringLiteral("syncState"), 1);
            row.insert(QStringLiteral("version"), 1);
            mutations.append(QJsonObject { { "entity_type", entity }, { "action", "upsert" },
                { "mutation_id", QStringLiteral("phone:%1:%2").arg(userId).arg(row.value(idKey).toString()) },
                { "payload", row } });
        }
        const QJsonArray results = control(QStringLiteral("/__test/sync/apply"),
            { { "userId", userId }, { "deviceId", "phone" }, { "mutations", mutations } })
                                       .value(QStringLiteral("results"))
                                       .toArray();
        return results.isEmpty() ? 0
                                 : results.last().toObject().value(QStringLiteral("applied_rev")).toInteger();
    }
    static QJsonObject focusRecord(
        const QString &id, const QDateTime &start, qint64 seconds, const QString &todo = {})
    {
        return { { "tomatoIndexId", id }, { "todoIndexId", todo }, { "tomatoType", 1 }, { "completeType", 1 },
            { "focusLength", seconds }, { "startTime", start.toMSecsSinceEpoch() },
            { "endTime", start.toMSecsSinceEpoch() + seconds * 1000 } };
    }
    FocusHistoryNotifier &history() { return providers->container().read(focusHistoryProvider); }
    // Waits (on the event loop, for the server's replies) until `done` holds.
    bool waitUntil(const std::function<bool()> &done) { return QTest::qWaitFor(done, 15000); }
    QStringList titles(const FocusHistoryPage &page) const
    {
        QStringList out;
        for (int i = 0; i < page.model()->rowCount(); ++i) {
            out.append(page.model()->index(i).data(FocusHistoryListModel::TitleRole).toString());
        }
        return out;
    }

    ScopedFakeClock clock { QDateTime(QDate::currentDate(), QTime(10, 0)) };
    QPointer<QWidget> window;
    qint64 userId = 0;
};

} // namespace

// Signed out, the page is the sign-in placeholder and asks the server nothing; after a sign-in
// made while it is open (the token stored a moment after the user is published) it shows today's
// records from the server, with the task titles of the synced tasks and the day's total, and
// follows a day picked in the calendar and the today button back.
TEST_F(FocusHistoryServerTest, ShowsTheDaysRecordsOfTheSignedInUser)
{
    const QDate today = clock.clock.today();
    syncedElsewhere(QStringLiteral("todo"), QStringLiteral("todoIndexId"),
        { { { "todoIndexId", "todo-read" }, { "categoryIndexId", "" }, { "title", "读书" } } });
    syncedElsewhere(QStringLiteral("tomato"), QStringLiteral("tomatoIndexId"),
        { focusRecord(
              QStringLiteral("t-read"), QDateTime(today, QTime(8, 0)), 1500, QStringLiteral("todo-read")),
            focusRecord(QStringLiteral("t-free"), QDateTime(today, QTime(9, 0)), 2220),
            focusRecord(QStringLiteral("t-before"), QDateTime(today.addDays(-2), QTime(9, 0)), 600) });

    auto *page = new FocusHistoryPage(false, window);
    page->resize(420, 760);
    page->show();
    EXPECT_EQ(page->body(), FocusHistoryPage::Body::signIn);
    EXPECT_EQ(arrivals(QStringLiteral("/statistics/getFocusDetails/v1")), 0);

    signInHere();
    ASSERT_TRUE(waitUntil([&] { return page->body() == FocusHistoryPage::Body::records; }));
    EXPECT_EQ(titles(*page), (QStringList { QStringLiteral("读书"), QString() }));
    EXPECT_EQ(page->totalText(), QStringLiteral("总专注：1h2m"));
    EXPECT_EQ(page->titleText(), today.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_FALSE(page->todayButtonShown());

    page->calendar()->picker()->tapDate(today.addDays(-2));
    ASSERT_TRUE(waitUntil([&] { return page->body() == FocusHistoryPage::Body::records; }));
    EXPECT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(page->totalText(), QStringLiteral("总专注：10m"));
    EXPECT_TRUE(page->todayButtonShown());

    page->pressToday();
    ASSERT_TRUE(waitUntil([&] { return page->body() == FocusHistoryPage::Body::records; }));
    EXPECT_EQ(page->model()->rowCount(), 2);
    EXPECT_EQ(page->calendar()->picker()->selectedDate(), today);
}

// A record added by hand through the dialog joins the day, and one deleted through the confirm
// dialog leaves it; both confirmed by a toast.
TEST_F(FocusHistoryServerTest, AddsAndDeletesRecordsOnTheServer)
{
    signInHere();
    auto *page = new FocusHistoryPage(false, window);
    page->resize(420, 760);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return page->body() == FocusHistoryPage::Body::empty; }));

    page->pressAdd();
    auto *dialog = window->findChild<FocusHistoryAddRecordDialog *>();
    ASSERT_NE(dialog, nullptr);
    dialog->pickStart(QTime(7, 0));
    dialog->pickEnd(QTime(7, 0));
    dialog->save();
    EXPECT_EQ(toasts.last().second, QStringLiteral("结束时间必须晚于开始时间"));
    dialog->pickEnd(QTime(7, 45));
    dialog->chooseType(TomatoType::forward);
    dialog->save();
    ASSERT_TRUE(waitUntil([&] { return page->model()->rowCount() == 1 && !history().value().isLoading; }));
    EXPECT_EQ(toasts.last().second, QStringLiteral("已补录专注记录"));
    EXPECT_EQ(page->totalText(), QStringLiteral("总专注：45m"));
    const QString summary = page->model()->index(0).data(FocusHistoryListModel::SummaryRole).toString();
    EXPECT_EQ(summary, QStringLiteral("07:00 - 07:45 · 正计时 · 45m"));

    page->pressDelete(page->model()->index(0).data(FocusHistoryListModel::IdRole).toString());
    ModalLayer *confirm = ModalHost::of(window)->topLayer();
    ASSERT_NE(confirm, nullptr);
    auto *remove = confirm->findChild<QAbstractButton *>(QStringLiteral("dialogOk"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    ASSERT_TRUE(waitUntil([&] { return page->body() == FocusHistoryPage::Body::empty; }));
    EXPECT_EQ(toasts.last().second, QStringLiteral("已删除专注记录"));
    EXPECT_EQ(page->totalText(), QStringLiteral("总专注：0s"));
}

// A work period finished on the focus page is recorded, uploaded, and then shows in the history
// panel beside the timer with the title of its task.
TEST_F(FocusHistoryServerTest, AFinishedPeriodShowsInTheHistoryPanel)
{
    signInHere();
    const qint64 rev = syncedElsewhere(QStringLiteral("todo"), QStringLiteral("todoIndexId"),
        { { { "todoIndexId", "todo-write" }, { "categoryIndexId", "" }, { "title", "写周报" } } });
    // The task as this device downloaded it.
    drive(CoreDataDao::instance().insert(Todo { .todoIndexId = QStringLiteral("todo-write"),
                                             .title = QStringLiteral("写周报"),
                                             .syncState = 1,
                                             .version = 1,
                                             .userId = userId,
                                             .ownerId = userId,
                                             .serverRev = rev },
        false));
    auto *focus = new TomatoPage(window);
    focus->resize(window->size());
    focus->show();
    ASSERT_TRUE(focus->historyPanelShown());
    auto *panel = focus->historyPanel()->findChild<FocusHistoryPage *>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->body() == FocusHistoryPage::Body::empty; }));

    providers->container().read(currentFocusTodoIndexIdProvider).setTodoIndexId(QStringLiteral("todo-write"));
    auto &timer = providers->container().read(tomatoTimerControllerProvider);
    timer.start();
    // A request still out would meet its time-out in the 25 minutes.
    ASSERT_TRUE(processEventsUntil([] { return !requestOut(); }, kReplyWaitMs));
    clock.clock.advance(25 * 60 * 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(timer.value().phase, TomatoPhase::resting);
    drive(SyncV2All::push());

    panel->pressRefresh();
    ASSERT_TRUE(waitUntil([&] { return panel->body() == FocusHistoryPage::Body::records; }));
    EXPECT_EQ(titles(*panel), QStringList { QStringLiteral("写周报") });
    EXPECT_EQ(panel->totalText(), QStringLiteral("总专注：25m"));
}
