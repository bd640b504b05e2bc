#include "../cpp/ServerTestSupport.h"

#include "core/db/DBHelper.h"
#include "core/model/Todo.h"
#include "core/sync/SyncConflictResolution.h"
#include "core/sync/SyncUploadEngine.h"
#include "core/sync/SyncV2All.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/detail/DetailNavigation.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/detail/TodoHistoryListView.h"
#include "ui/toolkit/ModalHost.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// One user on two devices against the test server: this process, with the task's page in a wide
// window, and a phone that edits through the server's control endpoint. Uploads and downloads
// run when the test says so.
class TaskHistoryServerTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        DioManager::instance().setOptions({ .retryDelaysMs = {} });
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        SyncUploadEngine::resetForTests();
        SyncConflictResolution::resetForTests();
        SyncV2All::setPushJob([]() -> QCoro::Task<void> { co_return; });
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
        SyncConflictResolution::resetForTests();
        SyncV2All::resetSchedulerForTests();
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ServerTest::TearDown();
    }

    Todo here(const QString &id)
    {
        return drive(coreDataOperations().queryCoreDataWithIndexId(id)).value_or(Todo {});
    }
    // This device saves an edit through the task services and uploads it.
    void editHere(const QString &id, const std::function<void(Todo &)> &edit)
    {
        Todo todo = here(id);
        edit(todo);
        drive(coreDataOperations().update(todo));
        drive(SyncV2All::push());
    }
    // The phone changes the task on the server; this device then downloads it.
    void editOnPhone(const QString &id, const QJsonObject &fields)
    {
        const qint64 rev = serverTodo(id).value(QStringLiteral("server_rev")).toInteger();
        QJsonObject payload = fields;
        payload.insert(QStringLiteral("todoIndexId"), id);
        const QJsonObject item { { "entity_type", "todo" }, { "action", "upsert" },
            { "mutation_id", QStringLiteral("phone:%1:%2").arg(id).arg(rev) }, { "payload", payload },
            { "base_rev", rev } };
        const QJsonObject reply = control(QStringLiteral("/__test/sync/apply"),
            { { "userId", userId }, { "deviceId", "phone" }, { "mutations", QJsonArray { item } } });
        ASSERT_EQ(reply.value(QStringLiteral("results")).toArray().size(), 1);
        drive(SyncV2All::pull());
    }
    QJsonObject serverTodo(const QString &id)
    {
        const QJsonArray rows = control(QStringLiteral("/__test/sync/records"), { { "userId", userId } })
                                    .value(QStringLiteral("todo"))
                                    .toArray();
        for (const QJsonValue &row : rows) {
            if (row.toObject().value(QStringLiteral("todoIndexId")).toString() == id) {
                return row.toObject();
            }
        }
        return {};
    }
    ModalLayer *top()
    {
        ModalHost *host = ModalHost::of(window);
        ModalLayer *layer = host ? host->topLayer() : nullptr;
        return layer && layer->isOpen() ? layer : nullptr;
    }
    // The history sheet opened from the task's page by its 历史记录 button, once it shows `count`
    // versions.
    TodoHistoryListView *openHistory(const QString &id, int count)
    {
        delete page.data();
        page = new TaskDetailPage(window);
        page->setGeometry(window->rect());
        page->show();
        DetailNavigation::open(id, 1);
        EXPECT_TRUE(processEventsUntil([&] { return page->item().has_value(); }));
        auto *button = page->findChild<QAbstractButton *>(QStringLiteral("change_history"));
        EXPECT_NE(button, nullptr);
        if (!button) {
            return nullptr;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        TodoHistoryListView *view = nullptr;
        processEventsUntil([&] {
            view = top() ? top()->findChild<TodoHistoryListView *>() : nullptr;
            return view && cards(view).size() == count;
        });
        return view;
    }
    // A tap on the card as a user makes it: scrolled into the sheet's view first.
    static void tap(QWidget *card)
    {
        for (QWidget *up = card->parentWidget(); up; up = up->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                scroll->ensureWidgetVisible(card, 0, 0);
                break;
            }
        }
        QCoreApplication::processEvents();
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 20));
    }
    static QList<QWidget *> cards(const TodoHistoryListView *view)
    {
        QList<QWidget *> shown;
        for (QWidget *card : view->findChildren<QWidget *>(QStringLiteral("historyCard"))) {
            if (card->isVisible()) {
                shown.append(card);
            }
        }
        return shown;
    }
    static QStringList texts(const QWidget *card)
    {
        QStringList out;
        for (const QLabel *label : card->findChildren<QLabel *>()) {
            out.append(label->text());
        }
        return out;
    }
    QStringList toastTexts() const
    {
        QStringList out;
        for (const auto &[type, text] : toasts) {
            out.append(text);
        }
        return out;
    }

    qint64 userId = -1;
    QPointer<QWidget> window;
    QPointer<TaskDetailPage> page;
};

} // namespace

// A task edited in turn here and on the phone: its history, opened from the task's page, lists
// every version newest first with what each changed against the one before; restoring an older
// version writes it here, goes up as a new version, and the server then holds it.
TEST_F(TaskHistoryServerTest, VersionsFromBothDevicesListedAndOneRestored)
{
    const QString id = QStringLiteral("history-%1").arg(userId);
    drive(coreDataOperations().add(Todo { .todoIndexId = id, .title = QStringLiteral("买牛奶"), .type = 1 }));
    drive(SyncV2All::push());
    ASSERT_EQ(here(id).syncState, 100);
    editOnPhone(id, { { "title", "买牛奶和面包" } });
    editHere(id, [](Todo &t) { t.importantLevel = 2; });
    editOnPhone(id, { { "title", "买牛奶、面包和鸡蛋" } });
    ASSERT_EQ(here(id).title, QStringLiteral("买牛奶、面包和鸡蛋"));
    ASSERT_EQ(here(id).importantLevel, 2);

    TodoHistoryListView *view = openHistory(id, 4);
    ASSERT_NE(view, nullptr);
    const QList<QWidget *> shown = cards(view);
    ASSERT_EQ(shown.size(), 4);
    // Newest first: the badge, and what the version changed against the one below it.
    const struct
    {
        const char *badge;
        const char *summary;
    } expected[] = {
        { "v4 · 待办", "变更项：标题（共1项）" },
        { "v3 · 待办", "变更项：重要（共1项）" },
        { "v2 · 待办", "变更项：标题（共1项）" },
        { "v1 · 待办", "初始版本" },
    };
    for (int i = 0; i < 4; ++i) {
        const QStringList cardTexts = texts(shown.at(i));
        EXPECT_TRUE(cardTexts.contains(QString::fromUtf8(expected[i].badge)))
            << i << qPrintable(cardTexts.join('|'));
        EXPECT_TRUE(cardTexts.contains(QString::fromUtf8(expected[i].summary)))
            << i << qPrintable(cardTexts.join('|'));
    }
    EXPECT_TRUE(texts(shown.at(3)).contains(QStringLiteral("无字段变更")));

    // Version 2: the phone's first title, before this device made the task important.
    tap(shown.at(2));
    QLabel *difference = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        if (!top()) {
            return false;
        }
        for (QLabel *label : top()->findChildren<QLabel *>()) {
            if (label->text().startsWith(QStringLiteral("与当前版本差异："))) {
                difference = label;
            }
        }
        return difference != nullptr;
    }));
    EXPECT_EQ(difference->text(), QStringLiteral("与当前版本差异：将变更：标题、重要（共2项）"));
    auto *restore = top()->findChild<QAbstractButton *>(QStringLiteral("dialogOk"));
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->text(), QStringLiteral("恢复"));
    QTest::mouseClick(restore, Qt::LeftButton);

    ASSERT_TRUE(processEventsUntil([&] { return toastTexts().contains(QStringLiteral("已恢复到版本 2")); }))
        << qPrintable(toastTexts().join('|'));
    EXPECT_TRUE(processEventsUntil([&] { return !top(); })) << "the history stayed open";
    EXPECT_EQ(here(id).title, QStringLiteral("买牛奶和面包"));
    EXPECT_EQ(here(id).importantLevel, 0);

    drive(SyncV2All::push());
    EXPECT_EQ(here(id).syncState, 100);
    const QJsonObject onServer = serverTodo(id);
    EXPECT_EQ(onServer.value(QStringLiteral("title")).toString(), QStringLiteral("买牛奶和面包"));
    EXPECT_EQ(onServer.value(QStringLiteral("importantLevel")).toInteger(), 0);

    // The server keeps the restore as a fifth version, made on this device.
    view = openHistory(id, 5);
    ASSERT_NE(view, nullptr);
    const QStringList newest = texts(cards(view).first());
    EXPECT_TRUE(newest.contains(QStringLiteral("v5 · 待办"))) << qPrintable(newest.join('|'));
    EXPECT_TRUE(newest.contains(QStringLiteral("变更项：标题、重要（共2项）")))
        << qPrintable(newest.join('|'));
    EXPECT_TRUE(newest.contains(QStringLiteral("我")));
}
