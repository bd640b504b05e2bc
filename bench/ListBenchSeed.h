#pragma once

// The task database of the list benchmarks: 10,000 tasks of one user with categories, tags and
// sub-tasks, dates spread around today, some completed and pinned.

#include "core/base/SpUtil.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/model/CategoryEntity.h"
#include "core/model/Tag.h"
#include "core/model/TodoTag.h"

#include <QCoroTask>
#include <QDate>
#include <QTemporaryDir>

namespace tarnwick::bench {

constexpr int kTasks = 10000;
constexpr qint64 kUser = 7;

inline QString idOf(int i) { return QStringLiteral("7_1735689600000_t%1").arg(i, 6, 10, QLatin1Char('0')); }

// Dates spread over four months around today, a tenth undated, one in eight completed, one in
// fifty pinned; every fifth task is a sub-task of the one before it (half of those dated).
inline Todo sampleTodo(int i, QDate today)
{
    Todo t { .todoIndexId = idOf(i),
        .categoryIndexId = QStringLiteral("cat%1").arg(i % 20),
        .importantLevel = i % 3,
        .generateTime = 1735689600000 + i,
        .trend = 10000 + i * 13,
        .title = QStringLiteral("第%1个待办：整理本周的会议记录").arg(i),
        .syncState = 100,
        .syncTime = 1735689600000 + i * 7,
        .userId = kUser,
        .ownerId = kUser };
    const bool sub = i % 5 == 4;
    if (sub) {
        t.parentIndexId = idOf(i - 1);
    }
    if (i % 10 != 0 && (!sub || i % 10 == 9)) {
        const QDate d = today.addDays(i % 120 - 60);
        t.dateYear = d.year();
        t.dateMonth = d.month();
        t.dateDay = d.day();
        if (i % 3 == 0) {
            t.timeHour = i % 24;
            t.timeMinute = 0;
        }
    }
    if (i % 8 == 0) {
        t.complete = 1;
        t.completeTime = 1735689600000 + i * 11;
    }
    t.top = i % 50 == 0 ? 1 : 0;
    return t;
}

class SeededTaskDatabase
{
public:
    // In a temporary folder, or (for the whole-process start benchmark) at the given settings
    // file and database, with `tasks` tasks (0: only the settings).
    explicit SeededTaskDatabase(QString settingsPath = {}, QString databasePath = {}, int tasks = kTasks)
    {
        QCoro::waitFor(SpUtil::initAt(settingsPath.isEmpty() ? dir.filePath("settings.json") : settingsPath));
        QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), kUser));
        QCoro::waitFor(SpUtil::putInt(CurrentShowWhatNotifier::kKey, 0));
        DBHelper::resetForTests();
        DBHelper::setPathForTests(databasePath.isEmpty() ? dir.filePath("bench.db") : databasePath);
        if (tasks == 0) {
            QCoro::waitFor(DBHelper::getDB());
            return;
        }
        const QDate today = QDate::currentDate();
        QList<Todo> todos;
        for (int i = 0; i < tasks; ++i) {
            todos.append(sampleTodo(i, today));
        }
        QCoro::waitFor(CoreDataDao::instance().insertList(todos));
        auto db = QCoro::waitFor(DBHelper::getDB());
        Batch batch = db->batch();
        for (int c = 0; c < 20; ++c) {
            batch.insert("Category",
                CategoryEntity { .categoryIndexId = QStringLiteral("cat%1").arg(c), .title = "分类", .userId = kUser }
                    .toJson(),
                ConflictAlgorithm::Ignore);
        }
        for (int t = 0; t < 30; ++t) {
            batch.insert("Tag",
                Tag { .tagIndexId = QStringLiteral("tag%1").arg(t), .title = QStringLiteral("标签%1").arg(t), .userId = kUser }
                    .toJson(),
                ConflictAlgorithm::Ignore);
        }
        for (int i = 0; i < tasks; ++i) {
            for (int k = 0; k < 3; ++k) {
                batch.insert("TodoTag",
                    TodoTag { .todoTagIndexId = QStringLiteral("l%1_%2").arg(i).arg(k),
                        .todoIndexId = idOf(i),
                        .tagIndexId = QStringLiteral("tag%1").arg((i + k * 7) % 30),
                        .userId = kUser }
                        .toJson(),
                    ConflictAlgorithm::Ignore);
            }
        }
        QCoro::waitFor(db->commit(batch));
    }
    QTemporaryDir dir;
};

} // namespace tarnwick::bench
