/*
 * Runs the client's account calls against a test server: QR sign-in, text-message codes, account
 * refresh and profile changes. The calls under test go through DioManager as the application sends
 * them, while control() reaches the server's /__test paths to play the phone, read sent codes, and
 * create, expire, revoke or delete things. The fixture gives each test its own database file, and
 * its helpers block on drive() and mostly return the whole reply, so a test can check the refusal
 * code as well as the data. Users and phone numbers are made afresh, so tests do not depend on
 * accounts left by others.
 */
#include "ServerTestSupport.h"

#include "core/account/AccountStateRefresh.h"
#include "core/account/UserInfo.h"
#include "core/db/DBHelper.h"
#include "core/net/LoginResultEntity.h"
#include "core/net/RefreshStateEntity.h"
#include "core/net/ScanStateEntity.h"
#include "core/net/TempTokenEntity.h"
#include "core/net/UserInfoEntity.h"

#include <QRandomGenerator>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class AccountServerTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the database is switched while the
        // base's own state is in place. The helper is reset before the path changes, so that a
        // database opened earlier is not carried into this test.
        ServerTest::SetUp();
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
    }
    void TearDown() override
    {
        // Reset before the path is cleared, so that no later test goes on using this test's
        // database.
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ServerTest::TearDown();
    }
    DioManager &dio() { return DioManager::instance(); }

    // A reply without data becomes an empty string, so a failed call shows up as an empty token
    // and not as a read of a missing value.
    QString newTempToken()
    {
        const auto reply = drive(dio().request<TempTokenEntity>(ApiMethod::GET, "/account/pcGetTempToken"));
        return reply.data ? reply.data->tempToken : QString();
    }
    BaseEntity<ScanStateEntity> scanState(const QString &tempToken)
    {
        DioManager::RequestArgs<ScanStateEntity> args { .data = { { "tempToken", tempToken } } };
        return drive(dio().request<ScanStateEntity>(ApiMethod::POST, "/account/getScanState", args));
    }
    // The claimed id is sent as given, which lets a test name a user other than the one who
    // confirmed.
    BaseEntity<LoginResultEntity> tempTokenLogin(const QString &tempToken, qint64 claimedUserId)
    {
        DioManager::RequestArgs<LoginResultEntity> args { .data
            = { { "userId", claimedUserId }, { "tempToken", tempToken } } };
        return drive(dio().request<LoginResultEntity>(ApiMethod::POST, "/account/tempTokenLogin", args));
    }
    // The action is the last part of the path, so "scan" calls /__test/qr/scan. An answer without
    // a true "ok" counts as false, so a refusal and a malformed answer look alike here.
    bool phone(const QString &action, const QString &tempToken, qint64 userId)
    {
        return control(
            QStringLiteral("/__test/qr/") + action, { { "tempToken", tempToken }, { "userId", userId } })
            .value(QStringLiteral("ok"))
            .toBool();
    }
    // A phone user with a session, as the phone application holds one.
    qint64 phoneUser()
    {
        const qint64 id = uniqueUserId();
        // Giving the account a token is what makes it a signed-in phone; an id straight from
        // uniqueUserId() has none. Only the server learns of this session, and the client under
        // test stays as it was.
        control(QStringLiteral("/__test/account"),
            { { "userId", id }, { "token", QStringLiteral("phone-%1").arg(id) },
                { "username", "扫码用户" } });
        return id;
    }
    static QString uniquePhone()
    {
        // The bounds keep the random part at nine digits, so the number always has eleven.
        // Uniqueness rests on chance: nothing checks for a number already used.
        return QStringLiteral("13")
            + QString::number(QRandomGenerator::global()->bounded(100000000, 999999999));
    }
    // Returns void because ASSERT_EQ needs that. A failed assertion leaves only this helper, and
    // the calling test carries on.
    void sendCode(const QString &phone)
    {
        DioManager::RequestArgs<NoData> args { .data = { { "phone", phone }, { "codeType", 1 } } };
        ASSERT_EQ(drive(dio().request<NoData>(ApiMethod::POST, "/account/getVerifyCode", args)).code, 200);
    }
    QString lastCode(const QString &phone)
    {
        const QJsonArray codes
            = control(QStringLiteral("/__test/sms/inbox"), { { "phone", phone }, { "atLeast", 1 } })
                  .value(QStringLiteral("codes"))
                  .toArray();
        // The last code is taken because a number may have been sent several: the text-message
        // test sends two to the same one and needs the second.
        return codes.isEmpty() ? QString() : codes.last().toString();
    }
    // With needCheck 1 a number without an account is only reported; 0 asks the server to register
    // it.
    BaseEntity<LoginResultEntity> verify(const QString &phone, const QString &code, int needCheck = 1)
    {
        DioManager::RequestArgs<LoginResultEntity> args { .data
            = { { "needCheck", needCheck }, { "phone", phone }, { "code", code } } };
        return drive(dio().request<LoginResultEntity>(ApiMethod::POST, "/account/verifyCode", args));
    }
};
} // namespace

// A QR token moves from not scanned to scanned to confirmed as the phone acts, and the sign-in
// takes the user who confirmed it, whatever user id the desktop names; the token signs in once.
TEST_F(AccountServerTest, QrSignInTakesTheUserFromTheConfirmedToken)
{
    // The client starts signed out, as on a desktop where nobody has signed in yet.
    signIn(-1, QString());
    const qint64 user = phoneUser();
    const QString tempToken = newTempToken();
    ASSERT_FALSE(tempToken.isEmpty());
    EXPECT_EQ(control("/__test/qr/latest").value("tempToken").toString(), tempToken);

    EXPECT_EQ(scanState(tempToken).data->resultTempTokenState, 0);
    // The refused attempt does not use the token up: the same one is scanned, confirmed and signed
    // in with below.
    EXPECT_EQ(tempTokenLogin(tempToken, user).code, 20112) << "not confirmed yet";
    ASSERT_TRUE(phone("scan", tempToken, user));
    const auto scanned = scanState(tempToken);
    EXPECT_EQ(scanned.data->resultTempTokenState, 1);
    EXPECT_EQ(scanned.data->resultUserId, user);
    // phoneUser() makes a second phone that has a session, so the refusal can only come from its
    // not being the one that scanned. The token stays open for the right phone on the next line.
    EXPECT_FALSE(phone("confirm", tempToken, phoneUser())) << "another phone user cannot confirm";
    ASSERT_TRUE(phone("confirm", tempToken, user));
    EXPECT_EQ(scanState(tempToken).data->resultTempTokenState, 2);

    // 42 is not the confirming user, so getting that user back below shows that the claimed id is
    // not what decides.
    const auto login = tempTokenLogin(tempToken, 42);
    ASSERT_EQ(login.code, 200);
    EXPECT_EQ(login.data->userId, user);
    EXPECT_FALSE(login.data->token.isEmpty());
    EXPECT_EQ(tempTokenLogin(tempToken, user).code, 20110) << "a token signs in once";

    // The new session works for that user and for nobody else.
    signIn(user, login.data->token.value());
    EXPECT_EQ(drive(dio().request<RefreshStateEntity>(ApiMethod::GET, "/account/refreshState")).code, 200);
    // The token is valid but paired with the wrong id, and the answer is the same 20002 a revoked
    // session gets.
    signIn(user + 1, login.data->token.value());
    EXPECT_EQ(drive(dio().request<RefreshStateEntity>(ApiMethod::GET, "/account/refreshState")).code, 20002);
}

// An expired QR token reads state 3 and no longer signs in; a phone without a session cannot
// scan; an unknown token is refused.
TEST_F(AccountServerTest, QrTokensExpireAndNeedASignedInPhone)
{
    signIn(-1, QString());
    const qint64 user = phoneUser();
    const QString tempToken = newTempToken();
    // This id was never given a session. The refused scan leaves the token unscanned, so the
    // signed-in phone can still take it next.
    EXPECT_FALSE(phone("scan", tempToken, uniqueUserId()));
    ASSERT_TRUE(phone("scan", tempToken, user));
    ASSERT_TRUE(phone("confirm", tempToken, user));
    // Expired only after being confirmed, so that age alone stands in the way of the sign-in; an
    // unconfirmed token would be refused anyway.
    control("/__test/qr/expire", { { "tempToken", tempToken } });
    EXPECT_EQ(scanState(tempToken).data->resultTempTokenState, 3);
    EXPECT_EQ(tempTokenLogin(tempToken, user).code, 20111);
    EXPECT_EQ(scanState(QStringLiteral("made-up")).code, 20110);
}

// A text-message code signs in the number's account; a number without one is offered to
// register (20117) and registers with the same code when the client says so; wrong codes are
// counted and void the code after five tries.
TEST_F(AccountServerTest, TextMessageCodesSignInRegisterAndLimitTries)
{
    signIn(-1, QString());
    const QString known = uniquePhone();
    const qint64 owner = uniqueUserId();
    control("/__test/account", { { "userId", owner }, { "phone", known } });
    sendCode(known);
    // One wrong try is counted but does not void the code, as the sign-in on the next line shows.
    EXPECT_EQ(verify(known, QStringLiteral("x")).code, 20115);
    const auto login = verify(known, lastCode(known));
    ASSERT_EQ(login.code, 200);
    EXPECT_EQ(login.data->userId, owner);
    EXPECT_EQ(login.data->type, 0);
    // No new code was sent, so lastCode() returns the one just used.
    EXPECT_EQ(verify(known, lastCode(known)).code, 20116) << "a code signs in once";

    const QString fresh = uniquePhone();
    sendCode(fresh);
    const QString code = lastCode(fresh);
    // Being told to register does not spend the code, so the same one is accepted below with
    // needCheck 0.
    EXPECT_EQ(verify(fresh, code).code, 20117);
    const auto registered = verify(fresh, code, 0);
    ASSERT_EQ(registered.code, 200);
    // Type 1 marks an account just registered, against 0 for the existing one above.
    EXPECT_EQ(registered.data->type, 1);
    EXPECT_NE(registered.data->userId, owner);

    sendCode(known);
    // Read before the wrong tries, so that the last check uses a code known to have been right.
    const QString good = lastCode(known);
    // Tries are counted per code sent: the wrong try made earlier on this number does not carry
    // over. Four tries answer 20115 and the fifth answers 20116.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(verify(known, QStringLiteral("000000x")).code, 20115);
    }
    EXPECT_EQ(verify(known, QStringLiteral("000000x")).code, 20116);
    EXPECT_EQ(verify(known, good).code, 20116) << "the right code after too many tries is void";

    // Ten digits, one short of a full number. It is posted directly because sendCode() asserts a
    // 200.
    DioManager::RequestArgs<NoData> shortNumber { .data = { { "phone", "1234567890" }, { "codeType", 1 } } };
    EXPECT_EQ(
        drive(dio().request<NoData>(ApiMethod::POST, "/account/getVerifyCode", shortNumber)).code, 20113);
}

// A revoked session answers 20002 and a deleted account 20003 to the account refresh.
TEST_F(AccountServerTest, EndedSessionsAndDeletedAccountsAreRefused)
{
    const qint64 user = uniqueUserId();
    signInOnServer(user);
    EXPECT_EQ(drive(dio().request<RefreshStateEntity>(ApiMethod::GET, "/account/refreshState")).code, 200);
    control("/__test/account/delete", { { "userId", user } });
    EXPECT_EQ(drive(dio().request<RefreshStateEntity>(ApiMethod::GET, "/account/refreshState")).code, 20003);
    // A second user is needed because the first account is gone, and a deleted account would
    // answer 20003 whatever its session.
    const qint64 other = uniqueUserId();
    signInOnServer(other);
    control("/__test/account/revoke", { { "userId", other } });
    EXPECT_EQ(drive(dio().request<RefreshStateEntity>(ApiMethod::GET, "/account/refreshState")).code, 20002);
}

// The account refresh stores the profile the server holds and keeps the token; the refusal of a
// deleted account reaches the installed sign-out, which signs the user out.
TEST_F(AccountServerTest, AccountRefreshStoresTheProfileAndItsRefusalSignsOut)
{
    const qint64 user = uniqueUserId();
    control("/__test/account", { { "userId", user }, { "username", "服务器上的名字" } });
    signInOnServer(user);
    // The calls are made through the hooks and not on the class behind them, which also tests that
    // installShellHooks fills them in.
    ShellHooks hooks;
    AccountStateRefresh::installShellHooks(hooks);
    UserInfoNotifier &record = globalProviderContainer().read(userInfoProvider);
    // An empty optional means the refresh succeeded; a failure would come back as an ApiFailure.
    EXPECT_FALSE(drive(hooks.requestRefreshState()).has_value());
    EXPECT_EQ(record.value().username, QStringLiteral("服务器上的名字"));
    // The profile from the server must not overwrite the token of the session that fetched it. The
    // next check reads the stored copy, since the record in memory could be right without having
    // been saved.
    EXPECT_EQ(record.value().token.value(), token);
    EXPECT_EQ(UserInfo::load().username, QStringLiteral("服务器上的名字"));

    control("/__test/account/delete", { { "userId", user } });
    const std::optional<ApiFailure> failure = drive(hooks.requestRefreshState());
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code, 20003);
    // The refresh only reports the refusal; the test runs the sign-out itself. Both the record in
    // memory and the stored user must then be signed out, the latter shown by the id -1.
    drive(hooks.logout());
    EXPECT_FALSE(record.value().isLogin());
    EXPECT_EQ(UserInfo::load().userId, -1);
}

// The profile calls change only the caller's own account, under the server's rules: a name of 1
// to 15 characters, a gender of 0 to 2, a number bound with its code and not taken by another
// account; a deleted account answers every later call 20003.
TEST_F(AccountServerTest, ProfileChangesFollowTheServersRules)
{
    const qint64 user = uniqueUserId();
    signInOnServer(user);
    // Returns just the code, since these calls carry no data back.
    const auto post = [this](const char *path, QJsonObject fields) {
        DioManager::RequestArgs<NoData> args { .data = fields };
        return drive(dio().request<NoData>(ApiMethod::POST, QString::fromLatin1(path), args)).code;
    };
    // The rows run in order on one account, each accepted value before the refused ones of its
    // kind, so the profile read below also shows that refusals changed nothing. The names are 15
    // and 16 characters long, on either side of the limit; two spaces count as no name; and no
    // code was sent for the mobile number here.
    const struct
    {
        const char *path;
        QJsonObject fields;
        int code;
    } rules[] = {
        { "/account/updateUsername/v1", { { "username", "十五个字的名字十五个字的名字十" } }, 200 },
        { "/account/updateUsername/v1", { { "username", "十六个字的名字十六个字的名字十六" } }, 20121 },
        { "/account/updateUsername/v1", { { "username", "  " } }, 20120 },
        { "/account/updateGender/v1", { { "gender", 2 } }, 200 },
        { "/account/updateGender/v1", { { "gender", 3 } }, 20122 },
        { "/account/updateMobile/v1", { { "mobile", "13800000000" }, { "code", "0000" } }, 20116 },
    };
    for (const auto &r : rules) {
        EXPECT_EQ(post(r.path, r.fields), r.code) << r.path;
    }
    const auto profile = drive(dio().request<UserInfoEntity>(ApiMethod::GET, "/account/queryUserInfo/v1"));
    ASSERT_TRUE(profile.isSuccess());
    EXPECT_EQ(profile.data->username, QStringLiteral("十五个字的名字十五个字的名字十"));
    EXPECT_EQ(profile.data->gender, 2);
    // The refused updateMobile row must not have bound its number.
    EXPECT_FALSE(profile.data->mobile);

    const QString taken = uniquePhone();
    control(QStringLiteral("/__test/account"), { { "userId", uniqueUserId() }, { "phone", taken } });
    sendCode(taken);
    // The code is the right one for this number, so only the other account's claim on it can cause
    // the refusal.
    EXPECT_EQ(post("/account/updateMobile/v1", { { "mobile", taken }, { "code", lastCode(taken) } }), 20118);
    const QString fresh = uniquePhone();
    sendCode(fresh);
    EXPECT_EQ(post("/account/updateMobile/v1", { { "mobile", fresh }, { "code", lastCode(fresh) } }), 200);
    // Read from the server's own state, because a 200 alone would not prove the number was stored.
    EXPECT_EQ(
        control(QStringLiteral("/__test/account/state"), { { "userId", user } }).value("phone").toString(),
        fresh);

    // Deleted by the user's own call, with the session still held by the client, so the next
    // answer is 20003 for the account and not 20002 for the session.
    EXPECT_EQ(post("/account/deleteAllAccount/v1", {}), 200);
    EXPECT_EQ(drive(dio().request<UserInfoEntity>(ApiMethod::GET, "/account/queryUserInfo/v1")).code, 20003);
}
