/*
 * Gives list tests a shown window with its own database, secrets file and navigator, and takes
 * them down again. SetUp points process-wide hooks (token store, database path, intent service,
 * navigation context) at objects of the fixture, and TearDown detaches them before those objects
 * die. The put helpers write through the DAOs and drive() each write to its end; waitForData()
 * then lets widgets receive the results, and topTitle() and topShows() read the labels of whatever
 * dialog is on top.
 */
#pragma once

#include "../toolkit/ToolkitTestSupport.h"

#include "common/Drive.h"
#include "common/TestEnvironment.h"
#include "core/account/UserInfo.h"
#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/net/FileSecretBackend.h"
#include "core/net/TokenStore.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"

#include "core/shell/PackageUtil.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/RouteTable.h"

#include <QBoxLayout>
#include <QLabel>

namespace tarnwick::test {

// Finishes at once and queues nothing, so records written by a test leave no upserts waiting to be
// synced.
class QuietIntents : public SyncV2IntentEnqueueService
{
public:
    QCoro::Task<void> enqueueUpsert(QString, QString) override { co_return; }
};

// A shown window over a database of its own, signed out unless `signIn` is called; the clock
// stands at 2025-03-09 09:00.
class ListsFixture : public ToolkitFixture
{
protected:
    void SetUp() override
    {
        // Runs first because the steps below already use the window and the directory.
        ToolkitFixture::SetUp();
        TokenStore::resetForTests();
        drive(TokenStore::init(std::make_unique<FileSecretBackend>(dir.path() + QStringLiteral("/secrets.json"))));
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        SyncV2IntentEnqueueService::setInstance(&intents);
        SyncV2All::setPushRequestObserver([] {});
        // Pages open through the route table, as in the application.
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(RouteTable::routes(), window);
        layout->addWidget(nav);
        PackageUtil::setGlobalContext(nav);
        nav->go(QStringLiteral("/aboutPage"));
        settle();
    }
    void TearDown() override
    {
        // The navigator sits in the window's layout and dies with it, so the context is cleared
        // before the window is deleted.
        PackageUtil::setGlobalContext(nullptr);
        delete window;
        window = nullptr;
        settle();
        SpUtil::flush();
        SyncV2All::setPushRequestObserver({});
        SyncV2IntentEnqueueService::setInstance(nullptr);
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        TokenStore::resetForTests();
        ToolkitFixture::TearDown();
    }
    // Signs in as `userId` and tells the providers, as the sign-in does.
    void signIn(qint64 userId)
    {
        // The id and token are stored before UserInfo::load() runs, and its result is what the
        // provider saves.
        drive(SpUtil::putInt(QStringLiteral("userId"), userId));
        drive(TokenStore::setToken(QStringLiteral("tok")));
        drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(UserInfo::load()));
    }
    static Todo putTodo(Todo todo)
    {
        drive(CoreDataDao::instance().insert(todo, false));
        return drive(CoreDataDao::instance().queryCoreDataWithIndexId(todo.todoIndexId)).value_or(Todo {});
    }
    static CategoryEntity putCategory(CategoryEntity category)
    {
        drive(CategoryDao::instance().insert(category, true));
        return category;
    }
    // Lets live queries run and their results arrive.
    static void waitForData()
    {
        settleStores();
        settle();
    }
    // The text of the top dialog's title, if any.
    QString topTitle()
    {
        if (!top()) {
            return {};
        }
        for (QLabel *label : top()->findChildren<QLabel *>()) {
            if (label->objectName() == QStringLiteral("dialogTitle")) {
                return label->text();
            }
        }
        return {};
    }
    // Matches a label's whole text, not a part of it; false when nothing is open.
    bool topShows(const QString &text)
    {
        if (!top()) {
            return false;
        }
        for (QLabel *label : top()->findChildren<QLabel *>()) {
            if (label->text() == text) {
                return true;
            }
        }
        return false;
    }

    // The service holds this object's address from SetUp until TearDown resets it, so it must live
    // as long as the fixture.
    QuietIntents intents;
    Navigator *nav = nullptr;
};

} // namespace tarnwick::test
