#include "common/Drive.h"
#include "common/TestEnvironment.h"
#include "core/account/SignInCompletion.h"
#include "core/account/UserDataReset.h"
#include "core/account/UserInfo.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/ResultSet.h"
#include "core/me/WelcomeState.h"
#include "core/net/ApiConfig.h"
#include "core/net/FileSecretBackend.h"
#include "core/net/TokenStore.h"
#include "core/sync/SyncEpoch.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/UnsentChanges.h"
#include "core/toolkit/ToastUtil.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
const char *const kSyncedTables[] = { "Todo", "Category", "Trob", "Tag", "TodoTag", "Summary", "Tomato" };
const char *const kIdColumns[] = { "todoIndexId", "categoryIndexId", "trobIndexId", "tagIndexId",
    "todoTagIndexId", "summaryIndexId", "tomatoIndexId" };

// Private settings, token file and database; toasts and the loading indicator recorded.
class SignOutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SpUtil::resetForTests();
        ASSERT_NE(QCoro::waitFor(SpUtil::initAt(dir.filePath(QStringLiteral("settings.json")))), nullptr);
        TokenStore::resetForTests();
        drive(TokenStore::init(std::make_unique<FileSecretBackend>(dir.filePath(QStringLiteral("a.json"))),
            std::make_unique<FileSecretBackend>(dir.filePath(QStringLiteral("secrets.json")))));
        ApiConfig config;
        config.storagePublicUrl = QUrl(QStringLiteral("https://images.example.com"));
        ApiConfig::setCurrent(config);
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        providers.emplace();
        ToastUtil::setSink([this](ToastType type, const QString &text) { toasts.append({ type, text }); });
        ToastUtil::setLoadingSink([this](const std::optional<QString> &status) { overlay = status; });
        SyncV2All::resetSchedulerForTests();
        SyncV2All::setPullRequestObserver([this](SyncPullRequest) { ++pulls; });
        // Sign-in asks for a full sync; an upload run started by a debounce of an earlier test
        // would add its own warnings to the ones these tests count.
        SyncV2All::setPushJob(&uploadNothing);
    }
    static QCoro::Task<void> uploadNothing() { co_return; }
    void TearDown() override
    {
        SyncV2All::resetSchedulerForTests();
        ToastUtil::setSink({});
        ToastUtil::setLoadingSink({});
        providers.reset();
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        TokenStore::resetForTests();
        SpUtil::flush();
        SpUtil::resetForTests();
    }

    UserInfoNotifier &user() { return globalProviderContainer().read(userInfoProvider); }
    void signIn(qint64 userId)
    {
        UserInfo info;
        info.userId = userId;
        info.username = QStringLiteral("用户");
        info.token = QStringLiteral("tok-%1").arg(userId);
        drive(user().saveUserInfo(info));
    }
    static void exec(const QString &sql, const QList<FieldValue> &args = {})
    {
        drive(drive(DBHelper::getDB())->execute(sql, args));
    }
    static qint64 scalar(const QString &sql, const QList<FieldValue> &args = {})
    {
        const ResultSet rows = drive(drive(DBHelper::getDB())->rawQuery(sql, args));
        return rows.isEmpty() ? 0 : rows.at(0, 0).integer();
    }
    // One row of `userId` in every synchronised table, in `syncState`.
    static void putRows(qint64 userId, qint64 syncState, const QString &tag)
    {
        for (size_t i = 0; i < std::size(kSyncedTables); ++i) {
            exec(QStringLiteral("INSERT INTO %1 (%2, userId, syncState) VALUES (?, ?, ?)")
                     .arg(QLatin1String(kSyncedTables[i]), QLatin1String(kIdColumns[i])),
                { tag + QString::number(i), userId, syncState });
        }
    }
    static qint64 rowsOf(qint64 userId)
    {
        qint64 n = 0;
        for (const char *table : kSyncedTables) {
            n += scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE userId = ?").arg(QLatin1String(table)),
                { userId });
        }
        return n;
    }
    static void putPending(const QString &id, qint64 userId)
    {
        exec(QStringLiteral("INSERT INTO SyncV2PendingMutation (mutationId, userId) VALUES (?, ?)"),
            { id, userId });
    }
    QStringList toastTexts(ToastType type) const
    {
        QStringList texts;
        for (const auto &[t, text] : toasts) {
            if (t == type) {
                texts << text;
            }
        }
        return texts;
    }

    QTemporaryDir dir;
    std::optional<ScopedProviderContainer> providers;
    QList<std::pair<ToastType, QString>> toasts;
    std::optional<QString> overlay;
    int pulls = 0;
};
} // namespace

// Sign-out raises the sync epoch, empties every synchronised table of every user in one go but
// keeps the templates and other users' pending uploads, stores the signed-out record with the
// default avatar, sets the download cursors back and the list filter to all.
TEST_F(SignOutTest, SignOutEmptiesTheLocalCopyAndForgetsTheUser)
{
    signIn(12);
    putRows(12, 2, QStringLiteral("a"));
    putRows(-1, 0, QStringLiteral("g"));
    exec(QStringLiteral("INSERT INTO Template (templateIndexId, userId) VALUES ('t1', 12)"));
    putPending(QStringLiteral("m12"), 12);
    putPending(QStringLiteral("m13"), 13);
    drive(SpUtil::putInt(QStringLiteral("last_pull_rev_todo_v2_20260204"), 99));
    globalProviderContainer().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::tag);
    const qint64 epoch = SyncEpoch::syncEpoch();

    EXPECT_EQ(drive(user().logout()), LogoutOutcome::done);
    EXPECT_EQ(SyncEpoch::syncEpoch(), epoch + 1);
    EXPECT_EQ(rowsOf(12) + rowsOf(-1), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Template")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SyncV2PendingMutation WHERE userId = 12")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SyncV2PendingMutation WHERE userId = 13")), 1);
    EXPECT_FALSE(user().value().isLogin());
    EXPECT_EQ(
        user().value().avatar, QStringLiteral("https://images.example.com/2020-02-22-default_avatar.png"));
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("last_pull_rev_todo_v2_20260204"), -5), 0);
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("is_first_pull_todo_20241227"), -5), 1);
    EXPECT_EQ(globalProviderContainer().read(currentShowWhatProvider).value(), TaskPageShowWhat::all);
    EXPECT_FALSE(overlay.has_value());
    // What a restart reads.
    const UserInfo reread = UserInfo::load();
    EXPECT_EQ(reread.userId, -1);
    EXPECT_TRUE(reread.token.isEmpty());
}

// Two sign-outs started back to back run one sign-out; both finish after it.
TEST_F(SignOutTest, ConcurrentSignOutsRunOnce)
{
    signIn(12);
    putRows(12, 2, QStringLiteral("a"));
    const qint64 epoch = SyncEpoch::syncEpoch();
    QCoro::Task<LogoutOutcome> first = user().logout();
    QCoro::Task<LogoutOutcome> second = user().logout();
    EXPECT_EQ(drive(std::move(second)), LogoutOutcome::done);
    EXPECT_EQ(drive(std::move(first)), LogoutOutcome::done);
    EXPECT_EQ(SyncEpoch::syncEpoch(), epoch + 1);
    drive(user().waitLogoutComplete());
}

// A table that cannot be emptied leaves every table as it was and the user signed in, says so,
// takes the loading indicator away and releases the waiters.
TEST_F(SignOutTest, AFailedEmptyingLosesNothingAndIsReported)
{
    signIn(12);
    putRows(12, 0, QStringLiteral("a"));
    exec(QStringLiteral("CREATE TRIGGER no_summary_delete BEFORE DELETE ON Summary BEGIN "
                        "SELECT RAISE(ABORT, 'disk says no'); END"));
    QCoro::Task<LogoutOutcome> running = user().logout();
    EXPECT_EQ(drive(user().logout()), LogoutOutcome::failed);
    EXPECT_EQ(drive(std::move(running)), LogoutOutcome::failed);
    EXPECT_EQ(rowsOf(12), 7);
    EXPECT_TRUE(user().value().isLogin());
    EXPECT_EQ(UserInfo::load().userId, 12);
    ASSERT_EQ(toastTexts(ToastType::error).size(), 1);
    EXPECT_TRUE(toastTexts(ToastType::error).first().contains(QStringLiteral("退出登录失败")));
    EXPECT_FALSE(overlay.has_value());
}

// A session the server ended signs the user out; with unsent changes their rows stay for the
// same account, which picks them up at its next sign-in without losing any.
TEST_F(SignOutTest, AnExpiredSessionKeepsUnsentRowsForTheSameAccount)
{
    signIn(12);
    putRows(12, 1, QStringLiteral("a"));
    putRows(12, 2, QStringLiteral("s"));
    EXPECT_EQ(drive(UserDataReset::countUnsentChanges(12)), 7);

    EXPECT_EQ(drive(user().logoutExpired()), LogoutOutcome::keptUnsent);
    EXPECT_FALSE(user().value().isLogin());
    EXPECT_EQ(rowsOf(12), 14);
    EXPECT_EQ(UserInfoNotifier::keptUserId(), 12);
    ASSERT_EQ(toastTexts(ToastType::warning).size(), 1);
    EXPECT_TRUE(toastTexts(ToastType::warning).first().contains(QStringLiteral("7")));

    LoginResultEntity again;
    again.userId = 12;
    again.token = QStringLiteral("new");
    EXPECT_TRUE(drive(SignInCompletion::complete(again, { QStringLiteral("登录成功"), true })));
    EXPECT_EQ(rowsOf(12), 14);
    EXPECT_EQ(UserInfoNotifier::keptUserId(), -1);
    EXPECT_TRUE(user().value().isLogin());
}

// Another account signing in after an expired session removes the kept rows first, with their
// count shown, and never receives them; the rows made while signed out go to the new account.
TEST_F(SignOutTest, AnotherAccountNeverReceivesKeptRows)
{
    signIn(12);
    putRows(12, 1, QStringLiteral("a"));
    putPending(QStringLiteral("m12"), 12);
    drive(user().logoutExpired());
    putRows(-1, 0, QStringLiteral("g"));
    toasts.clear();

    LoginResultEntity other;
    other.userId = 34;
    other.type = 0;
    other.token = QStringLiteral("t34");
    EXPECT_TRUE(drive(SignInCompletion::complete(other, { QStringLiteral("登录成功"), true })));
    EXPECT_EQ(rowsOf(12), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SyncV2PendingMutation")), 0);
    EXPECT_EQ(rowsOf(34), 7);
    EXPECT_EQ(UserInfoNotifier::keptUserId(), -1);
    ASSERT_EQ(toastTexts(ToastType::warning).size(), 1);
    EXPECT_TRUE(toastTexts(ToastType::warning).first().contains(QStringLiteral("7")));
    EXPECT_EQ(toastTexts(ToastType::success), QStringList { QStringLiteral("登录成功") });
}

// Only what the upload would send counts as not yet sent, for the sync mark as for the sign-out
// warning: a fresh profile's sample data, a deletion the server never saw and a deleted focus
// record are nothing that could be lost. An expired session with nothing else is a plain
// sign-out, with no rows kept and no loss reported.
TEST_F(SignOutTest, OnlyWhatTheUploadWouldSendCountsAsUnsent)
{
    signIn(12);
    struct Row
    {
        const char *what;
        QString sql;
        qint64 unsent;
    };
    const QList<Row> rows {
        { "five sample tasks",
            QStringLiteral(
                "INSERT INTO Todo (todoIndexId, userId, isSample, syncState) VALUES ('s1', 12, 1, 0), "
                "('s2', 12, 1, 0), ('s3', 12, 1, 1), ('s4', 12, 1, 0), ('s5', 12, 1, 0)"),
            0 },
        { "a sample category",
            QStringLiteral("INSERT INTO Category (categoryIndexId, userId, isSample, syncState) VALUES "
                           "('sc', 12, 1, 0)"),
            0 },
        { "a tag made and deleted before it was sent",
            QStringLiteral(
                "INSERT INTO Tag (tagIndexId, title, userId, syncState, serverRev) VALUES ('tg', 'tg', "
                "12, -1, 0)"),
            0 },
        { "a deleted focus record",
            QStringLiteral(
                "INSERT INTO Tomato (tomatoIndexId, userId, syncState, serverRev) VALUES ('f', 12, -1, 5)"),
            0 },
        { "a task in step with the server",
            QStringLiteral(
                "INSERT INTO Todo (todoIndexId, userId, syncState, serverRev) VALUES ('t', 12, 100, 3)"),
            0 },
        { "a task edited here",
            QStringLiteral(
                "INSERT INTO Todo (todoIndexId, userId, syncState, serverRev) VALUES ('e', 12, 1, 3)"),
            1 },
        { "a tag deleted here that the server has",
            QStringLiteral(
                "INSERT INTO Tag (tagIndexId, title, userId, syncState, serverRev) VALUES ('td', 'td', "
                "12, -1, 4)"),
            1 },
        { "a template not yet sent (templates stay at sign-out)",
            QStringLiteral("INSERT INTO Template (templateIndexId, userId, syncState) VALUES ('tp', 12, 0)"),
            0 },
    };
    qint64 expected = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        exec(row.sql);
        expected += row.unsent;
        EXPECT_EQ(drive(UserDataReset::countUnsentChanges(12)), expected);
    }
    EXPECT_TRUE(drive(UnsentChanges::any(12)));
    exec(QStringLiteral("DELETE FROM Todo WHERE todoIndexId = 'e'"));
    exec(QStringLiteral("DELETE FROM Tag WHERE tagIndexId = 'td'"));
    // The template alone keeps the mark on: it is still to be sent, though sign-out keeps it.
    EXPECT_TRUE(drive(UnsentChanges::any(12)));
    exec(QStringLiteral("DELETE FROM Template"));
    EXPECT_FALSE(drive(UnsentChanges::any(12)));

    EXPECT_EQ(drive(user().logoutExpired()), LogoutOutcome::done);
    EXPECT_EQ(rowsOf(12), 0);
    EXPECT_EQ(UserInfoNotifier::keptUserId(), -1);
    EXPECT_TRUE(toastTexts(ToastType::warning).isEmpty());
}

// An expired session without unsent changes is a plain sign-out.
TEST_F(SignOutTest, AnExpiredSessionWithEverythingSentEmptiesTheTables)
{
    signIn(12);
    putRows(12, 2, QStringLiteral("s"));
    EXPECT_EQ(drive(user().logoutExpired()), LogoutOutcome::done);
    EXPECT_EQ(rowsOf(12), 0);
    EXPECT_EQ(UserInfoNotifier::keptUserId(), -1);
}

// The sign-in completion stores the user from the reply, marks the welcome pages when asked,
// hands over the rows made while signed out and asks for a download; a record with a user id and
// no token is not signed in.
TEST_F(SignOutTest, SignInCompletionStoresTheUserAndHandsOverGuestRows)
{
    putRows(-1, 0, QStringLiteral("g"));
    LoginResultEntity reply;
    reply.userId = 56;
    reply.username = QStringLiteral("新用户");
    reply.isSeedUser = true;
    reply.token = QStringLiteral("t56");
    ToastUtil::show(QStringLiteral("正在登录..."));
    EXPECT_TRUE(drive(SignInCompletion::complete(reply, { QStringLiteral("注册成功"), false })));
    EXPECT_FALSE(overlay.has_value());
    EXPECT_EQ(rowsOf(56), 7);
    EXPECT_EQ(pulls, 1);
    const UserInfo stored = UserInfo::load();
    EXPECT_EQ(stored.userId, 56);
    EXPECT_EQ(stored.username, QStringLiteral("新用户"));
    EXPECT_TRUE(stored.isSeedUser);
    EXPECT_EQ(stored.token.value(), QStringLiteral("t56"));
    EXPECT_FALSE(SpUtil::contains(QStringLiteral("token")).value_or(false)) << "never in the settings file";
    SpUtil::flush();
    QFile settings(dir.filePath(QStringLiteral("settings.json")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains("t56")) << "the token is never written in the clear";
    EXPECT_FALSE(globalProviderContainer().read(welcomeStateProvider).value().page(7));

    UserInfo noToken;
    noToken.userId = 5;
    EXPECT_FALSE(noToken.isLogin());
}
