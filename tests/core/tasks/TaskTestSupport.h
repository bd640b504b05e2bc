#pragma once

#include "core/base/FakeClock.h"
#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/TagDao.h"
#include "core/db/TodoTagDao.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"
#include "core/toolkit/ToastUtil.h"

#include "common/Drive.h"
#include "common/TestEnvironment.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>
#include <optional>

namespace tarnwick::test {

// The refusals a write without the right is answered with.
inline const QString kAssigned = QStringLiteral("已指派，仅创建者与被指派者可操作");
inline const QString kNoRight = QStringLiteral("没有写入权限，无法修改该待办");

// Upload intents as "entity:id" texts, in the order they were queued.
class RecordingIntents : public SyncV2IntentEnqueueService
{
public:
    QCoro::Task<void> enqueueUpsert(QString recordId, QString entityName) override
    {
        calls.append(entityName + QLatin1Char(':') + recordId);
        co_return;
    }
    QStringList idsOf(const QString &entity) const
    {
        QStringList ids;
        for (const QString &call : calls) {
            if (call.startsWith(entity + QLatin1Char(':'))) {
                ids.append(call.mid(entity.size() + 1));
            }
        }
        return ids;
    }
    QStringList calls;
};

// Each test runs on its own database file, a fresh provider container, a clock standing at
// 2025-03-07 10:00 local time, signed out, with upload intents, upload requests and toasts
// recorded.
class TaskDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        if (!SpUtil::instance()) {
            ASSERT_NE(
                QCoro::waitFor(SpUtil::initAt(processTempDir() + QStringLiteral("/task-settings.json"))),
                nullptr);
        }
        setUser(-1);
        DBHelper::resetForTests();
        DBHelper::setPathForTests(m_dir.filePath(QStringLiteral("tarnwick.db")));
        SyncV2IntentEnqueueService::setInstance(&intents);
        SyncV2All::setPushRequestObserver([this] { ++pushes; });
        ToastUtil::setSink([this](ToastType type, const QString &text) { toasts.append({ type, text }); });
        LogUtil::setSink([this](LogUtil::Level level, const QString &line) {
            if (level >= LogUtil::Level::Warning) {
                warnings.append(line);
            }
        });
    }

    void TearDown() override
    {
        // Settings writes started by notifiers finish here, not after the process has ended.
        SpUtil::flush();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        LogUtil::setSink({});
        ToastUtil::setSink({});
        SyncV2All::setPushRequestObserver({});
        SyncV2IntentEnqueueService::setInstance(nullptr);
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
    }

    static void setUser(qint64 userId) { QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), userId)); }

    // The stored row, in any state; fails the test when there is none.
    static Todo stored(const QString &todoIndexId)
    {
        const std::optional<Todo> row = drive(CoreDataDao::instance().queryCoreDataWithIndexId(todoIndexId));
        EXPECT_TRUE(row.has_value()) << todoIndexId.toStdString();
        return row.value_or(Todo {});
    }
    static bool exists(const QString &todoIndexId)
    {
        return drive(CoreDataDao::instance().queryCoreDataWithIndexId(todoIndexId)).has_value();
    }
    // A row written straight into the table, as sync or an older version would leave it.
    static Todo put(Todo todo)
    {
        drive(CoreDataDao::instance().insert(todo, false));
        return stored(todo.todoIndexId);
    }
    // A list of `userId`'s, for tasks filed in it.
    static void putList(const QString &id, qint64 userId)
    {
        drive(CategoryDao::instance().insert(
            CategoryEntity { .categoryIndexId = id, .userId = userId }, false));
    }
    static Tag putTag(Tag tag)
    {
        drive(TagDao::instance().insert(tag, false));
        return drive(TagDao::instance().getTagWithTagIndexId(tag.tagIndexId)).value_or(Tag {});
    }
    static TodoTag putLink(TodoTag link)
    {
        drive(TodoTagDao::instance().insert(link));
        const QList<TodoTag> rows
            = drive(TodoTagDao::instance().getTodoTagListWithTodoTagIndexIdAnyState(link.todoTagIndexId));
        return rows.isEmpty() ? TodoTag {} : rows.first();
    }
    // Every link of the task, of any user and state.
    static QList<TodoTag> linksOf(const QString &todoIndexId, qint64 userId = -1)
    {
        const TodoTagQueryDTO query { .userId = userId, .todoIndexIdList = { todoIndexId } };
        return drive(TodoTagDao::instance().getTodoTagList(query));
    }
    // Every row of the series, of the signed-in user and in any state, oldest date first.
    static QList<Todo> series(const QString &groupIndexId)
    {
        const CoreDataQueryDTO query { .userId = SpUtil::getInt(QStringLiteral("userId"), -1),
            .groupIndexIdList = { groupIndexId },
            .orderTypeList = { CoreDataOrderType::time } };
        return drive(CoreDataDao::instance().queryCoreDataList(query));
    }
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto &[type, text] : toasts) {
            texts.append(text);
        }
        return texts;
    }

    QTemporaryDir m_dir;
    ScopedProviderContainer m_container;
    ScopedFakeClock clock { QDateTime(QDate(2025, 3, 7), QTime(10, 0)) };
    RecordingIntents intents;
    int pushes = 0;
    QList<std::pair<ToastType, QString>> toasts;
    QStringList warnings;
};

} // namespace tarnwick::test
