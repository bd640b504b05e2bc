/*
 * Gives each database test a clean start and ways to inspect the result. SetUp and TearDown reset
 * the process-wide state of the helpers, since it outlives the fixture object. Tests work through
 * the shared handle from db(), while scalar reads the same file over its own connection. The free
 * functions need no fixture: they build rows, produce files of a chosen version and turn a schema
 * into comparable text.
 */
#include "DbTestSupport.h"

#include "core/db/Creation.h"
#include "core/db/DbDependencies.h"
#include "core/db/Migration.h"

#include <QCoroTask>

namespace tarnwick::test {

void DbTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    DBHelper::resetForTests();
    DBHelper::setPathForTests(dbPath());
    DbDependencies::restoreDefaults();
    LogUtil::setSink([this](LogUtil::Level, const QString &line) { m_log.append(line); });
}

void DbTest::TearDown()
{
    // The sink captures this fixture, so it must be gone before the fixture is destroyed.
    LogUtil::setSink({});
    DBHelper::resetForTests();
    DBHelper::setPathForTests({});
    DbDependencies::restoreDefaults();
    // SetUp does not clear the hook, so one left here would run in the next test with dangling
    // captures.
    SqlConnection::setStatementHook({});
}

std::shared_ptr<Database> DbTest::db()
{
    return drive(DBHelper::getDB());
}

qint64 DbTest::scalar(const QString &sql, const QList<FieldValue> &args) const
{
    // A separate connection sees only committed data.
    auto connection = rawConnection();
    const ResultSet rows = connection->query(sql, args);
    // -1 stands for no row or a first value that is no integer, such as NULL; a stored -1 reads
    // the same.
    return rows.isEmpty() || !rows.at(0, 0).isInteger() ? -1 : rows.at(0, 0).integer();
}

int DbTest::countLines(const QString &contains) const
{
    int count = 0;
    for (const QString &line : m_log) {
        // A line counts once, however often it holds the text.
        count += line.contains(contains) ? 1 : 0;
    }
    return count;
}

FieldMap row(std::initializer_list<std::pair<const char *, FieldValue>> pairs)
{
    FieldMap map;
    for (const auto &[key, value] : pairs) {
        map.insert(QByteArrayView(key), value);
    }
    return map;
}

void makeDatabaseAtVersion(const QString &path, int version)
{
    auto db = SqlConnection::open(path);
    Creation::createTablesV50(*db);
    if (version < Migration::kLatestVersion) {
        // Builds before 57 had no template table; the last step adds it.
        db->execute(QStringLiteral("DROP TABLE Template"));
    }
    Migration::upgrade(*db, 50, std::min(version, Migration::kLatestVersion), -1);
    // Stamps the requested version, not the capped one: 60 runs the steps up to 57 but is stamped
    // 60.
    db->setUserVersion(version);
}

QStringList schemaOf(SqlConnection &db)
{
    QStringList lines;
    const auto text = [](const FieldValue &v) { return v.toDebugString(); };
    const ResultSet tables = db.query(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence'"));
    for (int r = 0; r < tables.rowCount(); ++r) {
        const QString table = text(tables.at(r, 0));
        QStringList columns { QStringLiteral("table ") + table };
        const ResultSet info = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        for (int c = 0; c < info.rowCount(); ++c) {
            columns << QStringLiteral("%1 %2 %3 %4")
                           .arg(text(info.value(c, "name")), text(info.value(c, "type")),
                               text(info.value(c, "dflt_value")), text(info.value(c, "pk")));
        }
        lines << columns.join(QLatin1Char('|'));
        const ResultSet indexes = db.query(QStringLiteral("PRAGMA index_list(%1)").arg(table));
        for (int i = 0; i < indexes.rowCount(); ++i) {
            const QString name = text(indexes.value(i, "name"));
            QStringList parts { QStringLiteral("index ") + name, table,
                QStringLiteral("unique=") + text(indexes.value(i, "unique")) };
            const ResultSet keys = db.query(QStringLiteral("PRAGMA index_info(%1)").arg(name));
            for (int k = 0; k < keys.rowCount(); ++k) {
                parts << text(keys.value(k, "name"));
            }
            lines << parts.join(QLatin1Char('|'));
        }
    }
    // Tables and indexes may have been created in a different order, which sorting hides; column
    // order within a line still counts.
    lines.sort();
    return lines;
}

} // namespace tarnwick::test
