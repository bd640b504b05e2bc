#pragma once

#include "../../core/tasks/TaskTestSupport.h"
#include "../toolkit/ToolkitTestSupport.h"

#include "common/Drive.h"
#include "common/TestEnvironment.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/detail/DetailFieldSaver.h"
#include "core/lists/TaskRowsModel.h"
#include "core/shell/PackageUtil.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"
#include "ui/detail/DetailNavigation.h"
#include "ui/detail/SubTaskSection.h"
#include "ui/entry/EntryPanelTextField.h"
#include "ui/entry/MyInputWidget.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/RouteTable.h"

#include <QToolButton>

#include <QElapsedTimer>

namespace tarnwick::test {

// A shown window, a database of its own, signed out, with upload intents and toasts recorded.
class DetailFixture : public ToolkitFixture
{
protected:
    void SetUp() override
    {
        ToolkitFixture::SetUp();
        QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), -1));
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        SyncV2IntentEnqueueService::setInstance(&intents);
        SyncV2All::setPushRequestObserver([] {});
    }
    void TearDown() override
    {
        PackageUtil::setGlobalContext(nullptr);
        delete page;
        settleSaves();
        SyncV2All::setPushRequestObserver({});
        SyncV2IntentEnqueueService::setInstance(nullptr);
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ToolkitFixture::TearDown();
    }

    static Todo put(Todo todo)
    {
        drive(CoreDataDao::instance().insert(todo, false));
        return stored(todo.todoIndexId);
    }
    static Todo stored(const QString &id)
    {
        return drive(CoreDataDao::instance().queryCoreDataWithIndexId(id)).value_or(Todo {});
    }
    // A change stored by sync (or another page): written with notification, no upload intent.
    static void changeElsewhere(const QString &id, const std::function<void(Todo &)> &edit)
    {
        Todo row = stored(id);
        edit(row);
        drive(CoreDataDao::instance().update(row, true));
    }
    // Runs the event loop until the saves are written and their deliveries shown.
    static void settleSaves()
    {
        drive(DetailFieldSaver::instance().whenIdle());
        settleStores();
        settle();
    }
    // Runs the event loop until `done` holds (at most ten seconds); whether it came to hold.
    static bool waitUntil(const std::function<bool()> &done)
    {
        const bool held = QTest::qWaitFor(done, 10000);
        settleSaves();
        return held;
    }
    // Puts `widget` into the window, filling it.
    template <typename Page> Page *show(Page *widget)
    {
        delete page;
        page = widget;
        widget->setParent(window);
        widget->setGeometry(window->rect());
        widget->show();
        settle();
        return widget;
    }
    // Pages open through the route table, as in the application (the entry panel, for one).
    void useRouter()
    {
        auto *nav = new Navigator(RouteTable::routes(), window);
        nav->setGeometry(window->rect());
        PackageUtil::setGlobalContext(nav);
    }
    // Types `title` into the entry panel that the page opened and sends it.
    void sendFromEntryPanel(const QString &title)
    {
        auto *panel = top() ? top()->findChild<MyInputWidget *>() : nullptr;
        ASSERT_NE(panel, nullptr);
        panel->titleField()->setFocus();
        panel->titleField()->insertPlainText(title);
        settle();
        click(panel->sendButton());
    }
    static void open(const QString &id, qint64 type)
    {
        DetailNavigation::open(id, type);
        settleSaves();
    }
    // The sub-task rows the task page shows.
    static int subTaskRows(const QWidget *page)
    {
        const auto *section = page->findChild<SubTaskSection *>();
        return section && section->model() ? section->model()->rowCount() : 0;
    }
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto &[type, text] : toasts) {
            texts.append(text);
        }
        return texts;
    }

    // One upload intent per stored change of a row.
    int updatesOf(const QString &id) const { return static_cast<int>(intents.idsOf(QStringLiteral("todo")).count(id)); }
    RecordingIntents intents;
    QPointer<QWidget> page;
};

} // namespace tarnwick::test
