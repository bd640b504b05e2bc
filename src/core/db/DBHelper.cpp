#include "core/db/DBHelper.h"

#include "core/base/LogUtil.h"
#include "core/db/Creation.h"
#include "core/db/DbDependencies.h"
#include "core/db/Migration.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarnwick {

namespace {
std::shared_ptr<Database> &slot()
{
    static std::shared_ptr<Database> database;
    return database;
}

QString &pathOverride()
{
    static QString path;
    return path;
}

OpenOptions openOptions(qint64 userId)
{
    OpenOptions options;
    options.version = DBHelper::kVersion;
    options.onConfigure = [](SqlConnection &) { LogUtil::d(QStringLiteral("Database onConfigure")); };
    options.onCreate = [userId](SqlConnection &db, int version) {
        LogUtil::d(QStringLiteral("Database onCreate version %1 start").arg(version));
        LogUtil::d(QStringLiteral("createTablesV50 start"));
        Creation::createTablesV50(db);
        LogUtil::d(QStringLiteral("createTablesV50 finish"));
        // A new file goes through exactly the statements an old one does.
        Migration::upgrade(db, 50, version, userId);
        LogUtil::d(QStringLiteral("Database onCreate version %1 finish").arg(version));
    };
    options.onUpgrade = [userId](SqlConnection &db, int oldVersion, int newVersion) {
        LogUtil::d(QStringLiteral("Database upgraded from %1 to %2 start").arg(oldVersion).arg(newVersion));
        Migration::upgrade(db, oldVersion, newVersion, userId);
        LogUtil::d(QStringLiteral("Database upgraded from %1 to %2 finish").arg(oldVersion).arg(newVersion));
    };
    options.onDowngrade = [](SqlConnection &, int oldVersion, int newVersion) {
        LogUtil::d(QStringLiteral("Database downgraded from %1 to %2").arg(oldVersion).arg(newVersion));
        Migration::downgrade(oldVersion, newVersion);
        LogUtil::d(QStringLiteral("Database downgrade finish, tables left unchanged"));
    };
    options.onOpen = [](SqlConnection &) { LogUtil::d(QStringLiteral("Database onOpen")); };
    return options;
}
} // namespace

QString DBHelper::databasePath()
{
    if (!pathOverride().isEmpty()) {
        return pathOverride();
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("tarnwick.db"));
}

QCoro::Task<std::shared_ptr<Database>> DBHelper::getDB()
{
    if (slot()) {
        co_return slot();
    }
    co_return co_await initDb();
}

QCoro::Task<std::shared_ptr<Database>> DBHelper::initDb()
{
    const QString path = databasePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        // Opening goes on: it fails with the engine's own message if the folder is unusable.
        LogUtil::d(QStringLiteral("创建数据库目录失败: ") + folder);
    }
    std::shared_ptr<Database> database
        = co_await Database::open(path, openOptions(DbDependencies::currentUserId()));
    slot() = database;
    co_return database;
}

void DBHelper::setPathForTests(const QString &path)
{
    pathOverride() = path;
}

void DBHelper::resetForTests()
{
    slot().reset();
    Database::closeAll();
}

} // namespace tarnwick
