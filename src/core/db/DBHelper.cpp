#include "core/db/DBHelper.h"

#include "core/base/LogUtil.h"
#include "core/db/Creation.h"
#include "core/db/DbDamageEvents.h"
#include "core/db/DbDependencies.h"
#include "core/db/Migration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <stdexcept>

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

std::optional<DbOpenFailure> &damageFound()
{
    static std::optional<DbOpenFailure> found;
    return found;
}

DBHelper::DamageListener &damageListener()
{
    static DBHelper::DamageListener listener;
    return listener;
}

void onDatabaseDamaged(const QString &path, const QString &detail)
{
    if (path != DBHelper::databasePath() || damageFound()) {
        return;
    }
    LogUtil::e(QStringLiteral("数据库文件已损坏，已停止读写: ") + detail);
    damageFound() = DbOpenFailure { DbProblem::damaged, path, detail };
    slot().reset();
    if (const DBHelper::DamageListener listener = damageListener()) {
        listener(*damageFound());
    }
    Q_EMIT DbDamageEvents::instance().damaged();
}

// An opening succeeds on files the application could not work with: one whose header is fine
// but whose schema is malformed, a read-only file, or a file in a folder where no journal can be
// made. Each fails here, before any caller takes the connection for a working one.
void checkUsable(SqlConnection &db)
{
    db.query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (sqlite3_db_readonly(db.handle(), "main") == 1) {
        throw DbError(SQLITE_READONLY, QStringLiteral("attempt to write a readonly database"));
    }
    const QFileInfo folder(QFileInfo(db.path()).absolutePath());
    if (!folder.isWritable()) {
        throw DbError(
            SQLITE_CANTOPEN, QStringLiteral("the data folder is not writable: ") + folder.filePath());
    }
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
    options.onOpen = [](SqlConnection &db) {
        LogUtil::d(QStringLiteral("Database onOpen"));
        checkUsable(db);
        // The joined task list groups an account's rows by text id: with this index the rows
        // come in that order and the engine sorts nothing. Made at every opening, so files of
        // any version get it.
        Creation::createIndex(db, QStringLiteral("idx_todo_user_index_id"), QStringLiteral("Todo"),
            QStringLiteral("userId, todoIndexId"));
    };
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
    // A copy is returned: the coroutine library moves a returned lvalue from its place, which
    // emptied the slot and sent every second caller through the opening again (a round trip
    // through the worker and the event loop).
    if (std::shared_ptr<Database> open = slot()) {
        co_return open;
    }
    if (const std::optional<DbOpenFailure> found = damageFound()) {
        throw DbError(SQLITE_CORRUPT, QStringLiteral("the database file is damaged: ") + found->detail);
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
    Database::setDamageHandler(&onDatabaseDamaged);
    std::shared_ptr<Database> database
        = co_await Database::open(path, openOptions(DbDependencies::currentUserId()));
    slot() = database;
    co_return database;
}

QCoro::Task<std::optional<DbOpenFailure>> DBHelper::tryOpen()
{
    const QString path = databasePath();
    if (const std::optional<DbOpenFailure> found = damageFound()) {
        co_return found;
    }
    try {
        QCoro::Task<std::shared_ptr<Database>> opening = getDB();
        co_await opening;
        co_return std::nullopt;
    } catch (const DbError &e) {
        const QFileInfo file(path);
        const QFileInfo folder(file.absolutePath());
        const DbProblem problem = classify(e.primaryCode(), folder.isDir() && folder.isWritable(),
            file.exists(), file.exists() && file.isWritable());
        LogUtil::e(QStringLiteral("打开数据库失败: ") + e.message());
        co_return DbOpenFailure { problem, path, e.message() };
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("打开数据库失败: ") + QString::fromUtf8(e.what()));
        co_return DbOpenFailure { DbProblem::other, path, QString::fromUtf8(e.what()) };
    }
}

DbProblem DBHelper::classify(int primaryCode, bool folderWritable, bool fileExists, bool fileWritable)
{
    if (primaryCode == SQLITE_NOTADB || primaryCode == SQLITE_CORRUPT) {
        return DbProblem::damaged;
    }
    if (!folderWritable) {
        return DbProblem::folderUnwritable;
    }
    if ((fileExists && !fileWritable) || primaryCode == SQLITE_READONLY) {
        return DbProblem::fileReadOnly;
    }
    return DbProblem::other;
}

QString DBHelper::keepAside(const QString &path, const QDateTime &now)
{
    // The journals belong to the file: left behind, the engine would play one back into the
    // new database.
    static const QStringList suffixes { QString(), QStringLiteral("-journal"), QStringLiteral("-wal"),
        QStringLiteral("-shm") };
    const QString stem = path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const auto taken = [](const QString &target) {
        for (const QString &suffix : suffixes) {
            if (QFileInfo::exists(target + suffix)) {
                return true;
            }
        }
        return false;
    };
    QString target = stem;
    for (int n = 2; taken(target); ++n) {
        target = stem + u'-' + QString::number(n);
    }
    QStringList moved;
    for (const QString &suffix : suffixes) {
        if (!QFileInfo::exists(path + suffix)) {
            continue;
        }
        if (QFile::rename(path + suffix, target + suffix)) {
            moved << suffix;
            continue;
        }
        for (const QString &back : std::as_const(moved)) {
            QFile::rename(target + back, path + back);
        }
        throw std::runtime_error(
            QStringLiteral("无法把 %1 改名为 %2").arg(path + suffix, target + suffix).toStdString());
    }
    LogUtil::i(QStringLiteral("已把无法使用的数据库保留为 ") + target);
    if (damageFound() && damageFound()->path == path) {
        damageFound().reset();
    }
    return target;
}

void DBHelper::setPathForTests(const QString &path)
{
    pathOverride() = path;
}

void DBHelper::setDamageListener(DamageListener listener)
{
    damageListener() = std::move(listener);
}

std::optional<DbOpenFailure> DBHelper::damage()
{
    return damageFound();
}

void DBHelper::resetForTests()
{
    Database::closeAll();
    slot().reset();
    damageFound().reset();
    damageListener() = {};
}

} // namespace tarnwick
