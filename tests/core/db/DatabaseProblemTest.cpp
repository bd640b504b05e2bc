#include "DbTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
using DatabaseProblem = DbTest;

// Set in the process that runs a test again without the capability to override file permissions.
constexpr const char *kWithoutOverride = "TARNWICK_TEST_WITHOUT_FILE_OVERRIDE";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A database of the current version whose schema page is overwritten: its header still reads
// fine, so only a look at the schema finds the damage.
void makeMalformedDatabase(const QString &path)
{
    {
        const std::unique_ptr<SqlConnection> db = SqlConnection::open(path);
        db->execute("CREATE TABLE Todo (id INTEGER PRIMARY KEY, title TEXT)");
        db->setUserVersion(DBHelper::kVersion);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(100);
    file.write(QByteArray(3000, '\x5a'));
}
} // namespace

// The errors an opening meets stand for the problems the user is told about; damage wins over
// everything, then the folder, then the file.
TEST(DatabaseProblemClassification, Table)
{
    struct Row
    {
        int code;
        bool folderWritable, fileExists, fileWritable;
        DbProblem expected;
    };
    const Row rows[] = {
        { SQLITE_NOTADB, true, true, true, DbProblem::damaged },
        { SQLITE_CORRUPT, false, true, false, DbProblem::damaged },
        { SQLITE_CANTOPEN, false, false, false, DbProblem::folderUnwritable },
        { SQLITE_READONLY, false, true, true, DbProblem::folderUnwritable },
        { SQLITE_READONLY, true, true, false, DbProblem::fileReadOnly },
        { SQLITE_READONLY, true, true, true, DbProblem::fileReadOnly },
        { SQLITE_CANTOPEN, true, true, false, DbProblem::fileReadOnly },
        { SQLITE_FULL, true, true, true, DbProblem::other },
        { SQLITE_IOERR, true, false, false, DbProblem::other },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(DBHelper::classify(r.code, r.folderWritable, r.fileExists, r.fileWritable), r.expected);
    }
}

// A file that is no database, or whose schema is malformed, fails the opening as damaged; the
// file is not touched, and the next try fails the same way (no connection is handed out).
TEST_F(DatabaseProblem, DamagedFilesAreReportedAndLeftAlone)
{
    const std::pair<const char *, std::function<void()>> cases[] = {
        { "not a database",
            [this] {
                writeAll(dbPath(), QByteArray("these are my notes, not a database\n").repeated(200));
            } },
        { "malformed schema", [this] { makeMalformedDatabase(dbPath()); } },
    };
    for (const auto &[name, make] : cases) {
        SCOPED_TRACE(name);
        QFile::remove(dbPath());
        DBHelper::resetForTests();
        make();
        const QByteArray before = readAll(dbPath());
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::optional<DbOpenFailure> failure = drive(DBHelper::tryOpen());
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(failure->problem, DbProblem::damaged);
            EXPECT_EQ(failure->path, dbPath());
        }
        EXPECT_EQ(readAll(dbPath()), before);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList { "tarnwick.db" });
    }
}

// Kept aside, a damaged file and its journal move together under a time-stamped name (a
// number added when that name is taken) and the next opening starts an empty database.
TEST_F(DatabaseProblem, KeepingAsideStartsAnEmptyDatabase)
{
    const QByteArray damaged = QByteArray("not a database").repeated(100);
    writeAll(dbPath(), damaged);
    ASSERT_TRUE(drive(DBHelper::tryOpen()).has_value());
    writeAll(dbPath() + "-journal", "journal");
    const QDateTime now(QDate(2025, 3, 9), QTime(9, 5, 7));
    writeAll(dbPath() + ".damaged-20250309-090507", "an earlier one");

    const QString kept = DBHelper::keepAside(dbPath(), now);
    EXPECT_EQ(kept, dbPath() + ".damaged-20250309-090507-2");
    EXPECT_EQ(readAll(kept), damaged);
    EXPECT_EQ(readAll(kept + "-journal"), QByteArray("journal"));
    EXPECT_EQ(readAll(dbPath() + ".damaged-20250309-090507"), QByteArray("an earlier one"));
    EXPECT_FALSE(QFile::exists(dbPath() + "-journal"));

    EXPECT_FALSE(drive(DBHelper::tryOpen()).has_value());
    EXPECT_EQ(scalar("PRAGMA user_version"), DBHelper::kVersion);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Todo"), 0);
}

// Damage inside a table, which the opening's look at the schema cannot see: the file opens, and
// the first statement that meets the damage closes the connection and reports it once, as the
// damage the opening would have found. No statement runs on the file after that one (writes and
// reads fail at once, a new opening is refused) until the file is kept aside, which starts an
// empty database.
TEST_F(DatabaseProblem, DamageFoundByAStatementStopsAllWork)
{
    int pageSize = 0;
    qint64 rootPage = 0;
    {
        ASSERT_FALSE(drive(DBHelper::tryOpen()).has_value());
        std::shared_ptr<Database> database = db();
        Batch batch = database->batch();
        for (int i = 0; i < 400; ++i) {
            batch.insert(QStringLiteral("Todo"),
                row({ { "todoIndexId", QStringLiteral("t%1").arg(i) },
                    { "title", QStringLiteral("一个足够长的标题，让表占满好几页 %1").arg(i).repeated(4) } }));
        }
        drive(database->commit(batch));
        pageSize = int(drive(database->rawQuery(QStringLiteral("PRAGMA page_size"))).at(0, 0).integer());
        rootPage = drive(
            database->rawQuery(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Todo'")))
                       .at(0, 0)
                       .integer();
        DBHelper::resetForTests();
    }
    {
        QFile file(dbPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek((rootPage - 1) * pageSize);
        file.write(QByteArray(pageSize, '\x5a'));
    }
    QList<DbOpenFailure> reported;
    DBHelper::setDamageListener([&reported](const DbOpenFailure &failure) { reported.append(failure); });

    ASSERT_FALSE(drive(DBHelper::tryOpen()).has_value());
    std::shared_ptr<Database> database = db();
    EXPECT_EQ(drive(database->rawQuery(QStringLiteral("SELECT COUNT(*) FROM Tag"))).at(0, 0).integer(), 0);
    try {
        drive(database->rawQuery(QStringLiteral("SELECT title FROM Todo ORDER BY title")));
        FAIL() << "a read of the damaged table succeeded";
    } catch (const DbError &e) {
        EXPECT_EQ(e.primaryCode(), SQLITE_CORRUPT);
    }
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first().problem, DbProblem::damaged);
    EXPECT_EQ(reported.first().path, dbPath());
    const QByteArray afterDamage = readAll(dbPath());

    EXPECT_THROW(
        drive(database->insert(QStringLiteral("Tag"), row({ { "title", QStringLiteral("新") } }))), DbError);
    Batch batch = database->batch();
    batch.insert(QStringLiteral("Tag"), row({ { "title", QStringLiteral("新") } }));
    EXPECT_THROW(drive(database->commit(batch)), DbError);
    EXPECT_THROW(drive(DBHelper::getDB()), DbError);
    const std::optional<DbOpenFailure> again = drive(DBHelper::tryOpen());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->problem, DbProblem::damaged);
    EXPECT_EQ(readAll(dbPath()), afterDamage);
    EXPECT_FALSE(QFile::exists(dbPath() + "-journal"));
    EXPECT_EQ(reported.size(), 1);

    const QString kept = DBHelper::keepAside(dbPath(), QDateTime(QDate(2025, 3, 9), QTime(9, 5, 7)));
    EXPECT_EQ(readAll(kept), afterDamage);
    EXPECT_FALSE(drive(DBHelper::tryOpen()).has_value());
    EXPECT_EQ(drive(db()->rawQuery(QStringLiteral("SELECT COUNT(*) FROM Todo"))).at(0, 0).integer(), 0);
    EXPECT_EQ(reported.size(), 1);
}

// A data folder that cannot be made is reported as such.
TEST_F(DatabaseProblem, UnwritableFolder)
{
    writeAll(m_dir.filePath("blocker"), "a file where the data folder should be");
    DBHelper::setPathForTests(m_dir.filePath("blocker/tarnwick/tarnwick.db"));
    const std::optional<DbOpenFailure> failure = drive(DBHelper::tryOpen());
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->problem, DbProblem::folderUnwritable);
}

// A file the user may not write is reported before anything works with it. Root may write any
// file, so as root the test runs again in a process that has given that right up (its capability
// to override file permissions dropped): the file's permissions then hold as they do for a user.
TEST_F(DatabaseProblem, ReadOnlyFile)
{
    makeDatabaseAtVersion(dbPath(), DBHelper::kVersion);
    QFile::setPermissions(dbPath(), QFile::ReadOwner);
    if (QFileInfo(dbPath()).isWritable()) {
        QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(qEnvironmentVariableIsEmpty(kWithoutOverride))
            << "the process still writes read-only files after dropping its capabilities";
        const QString filter = QStringLiteral("--gtest_filter=DatabaseProblem.ReadOnlyFile");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kWithoutOverride), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("setpriv"),
            { QStringLiteral("--inh-caps=-all"), QStringLiteral("--bounding-set=-dac_override,-dac_read_search"),
                QCoreApplication::applicationFilePath(), filter });
        ASSERT_TRUE(child.waitForStarted(30000))
            << "setpriv (util-linux) runs this test without root's file rights: "
            << child.errorString().toStdString();
        ASSERT_TRUE(child.waitForFinished(300000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
        return;
    }
    const std::optional<DbOpenFailure> failure = drive(DBHelper::tryOpen());
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->problem, DbProblem::fileReadOnly);
    QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner);
}
