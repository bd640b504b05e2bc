#include "NetTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// A secret service that answers as the test says: not at all, or from its entries (the empty
// text for "no entry"), optionally refusing writes. Its entries outlive one start.
struct FakeSecretService
{
    bool answers = true;
    bool acceptsWrites = true;
    QHash<QString, QString> entries;
};

class FakeSecretBackend final : public SecretBackend
{
public:
    explicit FakeSecretBackend(FakeSecretService *service)
        : m_service(service)
    {
    }
    QString name() const override { return QStringLiteral("secret service"); }
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (!m_service->answers) {
            co_return std::nullopt;
        }
        co_return m_service->entries.value(key);
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        if (!m_service->answers || !m_service->acceptsWrites) {
            co_return false;
        }
        m_service->entries.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        if (!m_service->answers) {
            co_return false;
        }
        m_service->entries.remove(key);
        co_return true;
    }

private:
    FakeSecretService *m_service;
};

int modeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

class TokenStoreTest : public NetTest
{
protected:
    QString secretsPath() const { return dir.path() + QStringLiteral("/data/secrets.json"); }
    QByteArray secretsFile() const
    {
        QFile file(secretsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray settingsFile() const
    {
        SpUtil::flush();
        QFile file(dir.path() + QStringLiteral("/settings.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // One start of the application: the token store chooses its place afresh.
    void start()
    {
        TokenStore::resetForTests();
        drive(TokenStore::init(std::make_unique<FakeSecretBackend>(&service),
            std::make_unique<FileSecretBackend>(secretsPath())));
    }

    FakeSecretService service;
};

} // namespace

// A token kept in the file while the secret service was silent survives the next start, when the
// service answers "no entry": it is read from the file and moved into the service.
TEST_F(TokenStoreTest, FileTokenMovesIntoTheServiceOnceItAnswers)
{
    service.answers = false;
    start();
    EXPECT_EQ(TokenStore::backendName(), QStringLiteral("file"));
    EXPECT_TRUE(drive(TokenStore::setToken(QStringLiteral("tok-while-silent"))));
    EXPECT_TRUE(secretsFile().contains("tok-while-silent"));
    // Only the user may read the file, and only the user may enter its folder.
    EXPECT_EQ(modeOf(secretsPath()), 0600);
    EXPECT_EQ(modeOf(QFileInfo(secretsPath()).absolutePath()), 0700);

    // Still silent at the next start: the file serves.
    start();
    EXPECT_EQ(TokenStore::token(), QStringLiteral("tok-while-silent"));

    service.answers = true;
    start();
    EXPECT_EQ(TokenStore::token(), QStringLiteral("tok-while-silent"));
    EXPECT_EQ(TokenStore::backendName(), QStringLiteral("secret service"));
    EXPECT_EQ(service.entries.value(QStringLiteral("token")), QStringLiteral("tok-while-silent"));
    EXPECT_FALSE(secretsFile().contains("tok-while-silent"));

    start();
    EXPECT_EQ(TokenStore::token(), QStringLiteral("tok-while-silent"));
}

// Where both places hold a token, the file's is the later sign-in (made while the service was
// silent) and replaces the service's; a service that refuses the move leaves it in the file.
TEST_F(TokenStoreTest, FileTokenIsTheLaterOne)
{
    service.entries.insert(QStringLiteral("token"), QStringLiteral("old"));
    service.answers = false;
    start();
    EXPECT_EQ(TokenStore::token(), QString());
    drive(TokenStore::setToken(QStringLiteral("new")));

    service.answers = true;
    service.acceptsWrites = false;
    start();
    EXPECT_EQ(TokenStore::token(), QStringLiteral("new"));
    EXPECT_EQ(TokenStore::backendName(), QStringLiteral("file"));
    EXPECT_TRUE(secretsFile().contains("new"));

    service.acceptsWrites = true;
    start();
    EXPECT_EQ(TokenStore::token(), QStringLiteral("new"));
    EXPECT_EQ(service.entries.value(QStringLiteral("token")), QStringLiteral("new"));

    // Signing out clears the place in use.
    drive(TokenStore::setToken(QString()));
    start();
    EXPECT_EQ(TokenStore::token(), QString());
}

// A token an older version left in the plain settings file is moved into the secret store and
// is gone from the settings file; one found next to a stored token is only removed.
TEST_F(TokenStoreTest, TokenLeavesTheSettingsFile)
{
    drive(SpUtil::putString(QStringLiteral("token"), QStringLiteral("legacy-token")));
    ASSERT_TRUE(settingsFile().contains("legacy-token"));
    start();
    EXPECT_EQ(TokenStore::token(), QStringLiteral("legacy-token"));
    EXPECT_EQ(service.entries.value(QStringLiteral("token")), QStringLiteral("legacy-token"));
    EXPECT_FALSE(SpUtil::contains(QStringLiteral("token")).value_or(true));
    EXPECT_FALSE(settingsFile().contains("legacy-token"));

    drive(SpUtil::putString(QStringLiteral("token"), QStringLiteral("stale")));
    start();
    EXPECT_EQ(TokenStore::token(), QStringLiteral("legacy-token"));
    EXPECT_FALSE(settingsFile().contains("stale"));
}

// A sign-out made while the secret service was silent holds at the next start: the token the
// service still keeps is the one signed out of, so it is cleared there instead of coming back;
// a later sign-in is then kept as usual.
TEST_F(TokenStoreTest, SignOutWhileSilentHolds)
{
    service.entries.insert(QStringLiteral("token"), QStringLiteral("old"));
    service.answers = false;
    start();
    drive(TokenStore::setToken(QStringLiteral("while-silent")));
    drive(TokenStore::setToken(QString()));

    service.answers = true;
    start();
    EXPECT_EQ(TokenStore::token(), QString());
    EXPECT_FALSE(service.entries.contains(QStringLiteral("token")));

    drive(TokenStore::setToken(QStringLiteral("new")));
    start();
    EXPECT_EQ(TokenStore::token(), QStringLiteral("new"));
    start();
    EXPECT_EQ(TokenStore::token(), QStringLiteral("new"));
}
