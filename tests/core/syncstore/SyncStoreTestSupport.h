/*
 * Gives each test its own database file in a temporary directory, a fake clock and a list of
 * collected log lines, with helpers to read and write SyncV2PendingMutation rows. The helpers pass
 * each coroutine through drive, so test bodies read as plain sequential code. The database path,
 * log sink and statement hook are static state outside the fixture, so SetUp installs what a test
 * needs and TearDown undoes it.
 */
#pragma once

#include "common/Drive.h"
#include "core/base/FakeClock.h"
#include "core/base/LogUtil.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/SqlConnection.h"
#include "core/sync/SyncV2PendingMutationDao.h"

#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace tarnwick::test {

// A private database, a fake clock standing at a known time and the log lines collected.
class SyncStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        DBHelper::resetForTests();
        DBHelper::setPathForTests(m_dir.filePath(QStringLiteral("tarnwick.db")));
        m_logWasEnabled = LogUtil::enabled();
        LogUtil::setEnabled(true);
        // The sink captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        LogUtil::setSink([this](LogUtil::Level, const QString &line) { log.append(line); });
    }
    void TearDown() override
    {
        // A test may end with its hook still set, as AFailingIntentNeverFailsTheCaller does; left
        // in place, that hook would fail inserts in later tests.
        SqlConnection::setStatementHook({});
        LogUtil::setSink({});
        LogUtil::setEnabled(m_logWasEnabled);
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
    }

    static SyncV2PendingMutationDao &dao() { return SyncV2PendingMutationDao::instance(); }
    static std::shared_ptr<Database> db() { return drive(DBHelper::getDB()); }
    static void exec(const QString &sql, const QList<FieldValue> &args = {})
    {
        drive(db()->execute(sql, args));
    }
    static qint64 count(const QString &where = QStringLiteral("1"), const QList<FieldValue> &args = {})
    {
        // The condition is pasted into the SQL as text, with values bound through args; the
        // default "1" is true for every row.
        const ResultSet rows = drive(db()->rawQuery(
            QStringLiteral("SELECT COUNT(*) FROM SyncV2PendingMutation WHERE ") + where, args));
        return rows.at(0, 0).integer();
    }
    // The row of the mutation as stored; none when there is none.
    static std::optional<SyncV2PendingMutation> row(const QString &mutationId)
    {
        const ResultSet rows = drive(db()->rawQuery(
            QStringLiteral("SELECT * FROM SyncV2PendingMutation WHERE mutationId = ?"), { mutationId }));
        if (rows.isEmpty()) {
            return std::nullopt;
        }
        return SyncV2PendingMutationDao::rowAt(rows, 0);
    }
    // Every row of the record, oldest first.
    static QList<SyncV2PendingMutation> rowsOf(
        const QString &entityType, const QString &entityId, qint64 userId);

    QString merge(const QString &entityId, const QJsonObject &payload,
        std::optional<qint64> baseRev = std::nullopt, const QString &action = QStringLiteral("upsert"),
        qint64 userId = 7, const QString &entityType = QStringLiteral("todo"))
    {
        return drive(dao().upsertOrMergeLatestPendingIntent(
            action, baseRev, QStringLiteral("D"), entityId, entityType, payload, userId));
    }

    // SyncSessionTest::elapsed() subtracts this same start time, so the two numbers must change
    // together.
    ScopedFakeClock clock { 1'700'000'000'000 };
    QTemporaryDir m_dir;
    QStringList log;
    bool m_logWasEnabled = true;
};

// Defined in a header that several test sources include, so it needs inline to avoid duplicate
// definitions at link time.
inline QList<SyncV2PendingMutation> SyncStoreTest::rowsOf(
    const QString &entityType, const QString &entityId, qint64 userId)
{
    // The mutationId settles the order of rows with equal createdAt, keeping the result
    // repeatable.
    const ResultSet rows = drive(db()->rawQuery(
        QStringLiteral("SELECT mutationId FROM SyncV2PendingMutation WHERE userId = ? AND entityType = ? AND "
                       "entityId = ? ORDER BY createdAt, mutationId"),
        { userId, entityType, entityId }));
    QList<SyncV2PendingMutation> found;
    for (int r = 0; r < rows.rowCount(); ++r) {
        found.append(*row(rows.at(r, 0).text()));
    }
    return found;
}

} // namespace tarnwick::test
