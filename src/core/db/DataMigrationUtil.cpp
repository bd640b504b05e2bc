/*
 * Hands locally made rows over to the signed-in user by walking a fixed table of steps, one
 * data-access object after another. Each step is awaited before the next starts, and its change
 * event goes out as soon as its rows have moved. The first failure ends the walk, with no rollback
 * of the steps before it. The user id is read once, before the first step, so a run uses the same
 * id throughout.
 */
#include "core/db/DataMigrationUtil.h"

#include "core/base/LogUtil.h"
#include "core/db/CategoryDao.h"
#include "core/db/ChangeHub.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DbDependencies.h"
#include "core/db/SummaryDao.h"
#include "core/db/TagDao.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TomatoDao.h"
#include "core/db/TrobDao.h"

#include <exception>

namespace tarnwick {

namespace {
// One table's handover. The texts are UTF-8 and are decoded when logged; run is a plain function
// pointer, so the whole table can be a constant array.
struct Step
{
    const char *done; // "迁移分类数据：" n " 条记录"
    const char *failed; // "迁移分类数据失败: " error
    QCoro::Task<int> (*run)(qint64 userId);
    ChangeHub::Table stream;
};

QCoro::Task<int> categories(qint64 userId)
{
    return CategoryDao::instance().updateUserId(userId);
}
QCoro::Task<int> tags(qint64 userId)
{
    return TagDao::instance().updateUserId(userId);
}
QCoro::Task<int> todos(qint64 userId)
{
    return CoreDataDao::instance().updateUserId(userId);
}
QCoro::Task<int> trobs(qint64 userId)
{
    return TrobDao::instance().updateUserId(userId);
}
QCoro::Task<int> todoTags(qint64 userId)
{
    return TodoTagDao::instance().updateUserId(userId);
}
QCoro::Task<int> summaries(qint64 userId)
{
    return SummaryDao::instance().updateUserId(userId);
}
QCoro::Task<int> tomatoes(qint64 userId)
{
    return TomatoDao::instance().updateUserId(userId);
}

// The order matters when a step fails: if the third one throws, categories and tags have already
// moved and been announced, while the four after it are not tried.
const Step kSteps[] = {
    { "迁移分类数据：", "迁移分类数据失败: ", categories, ChangeHub::Table::Category },
    { "迁移标签数据：", "迁移标签数据失败: ", tags, ChangeHub::Table::Tag },
    { "迁移待办事项数据：", "迁移待办事项数据失败: ", todos, ChangeHub::Table::Todo },
    { "迁移Trob数据：", "迁移Trob数据失败: ", trobs, ChangeHub::Table::Trob },
    { "迁移待办-标签关联数据：", "迁移待办-标签关联数据失败: ", todoTags, ChangeHub::Table::TodoTag },
    { "迁移周总结数据：", "迁移周总结数据失败: ", summaries, ChangeHub::Table::Summary },
    { "迁移番茄钟数据：", "迁移番茄钟数据失败: ", tomatoes, ChangeHub::Table::Tomato },
};
} // namespace

QCoro::Task<bool> DataMigrationUtil::migrateLocalDataToUser()
{
    if (DbDependencies::isGuestMode()) {
        LogUtil::w(QStringLiteral("未登录，跳过数据迁移"));
        co_return false;
    }
    const qint64 userId = DbDependencies::currentUserId();
    LogUtil::i(QStringLiteral("开始数据迁移：将本地数据迁移到用户 %1").arg(userId));
    QString failure;
    for (const Step &step : kSteps) {
        try {
            QCoro::Task<int> task = step.run(userId);
            const int moved = co_await task;
            LogUtil::i(QString::fromUtf8(step.done) + QString::number(moved) + QStringLiteral(" 条记录"));
            // The lists already follow the signed-in user, and read before the rows became
            // theirs: without an event they stay empty until they are opened anew.
            if (moved > 0) {
                // Sent per step rather than at the end, so lists of moved tables refresh even if a
                // later step fails.
                ChangeHub::instance().notify(step.stream);
            }
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
            LogUtil::e(QString::fromUtf8(step.failed) + failure);
        }
        // Tests for null, not empty: an exception with an empty message gives an empty but
        // non-null string and still counts as a failure.
        if (!failure.isNull()) {
            LogUtil::e(QStringLiteral("数据迁移失败: ") + failure);
            co_return false;
        }
    }
    LogUtil::i(QStringLiteral("数据迁移完成"));
    co_return true;
}

} // namespace tarnwick
