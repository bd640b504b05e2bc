#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/model/ReplyRecord.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace tarnwick {

// The local user record: who is signed in on this installation. Every field but the token lives
// in the settings store under its key ("userName" for `username`, the field name otherwise); the
// token lives in the secret store (TokenStore), never in the plain settings file. The JSON form
// uses the field names as keys and carries the token, so it is for handing the record over in
// memory only; its text form (toString, logs) shows the token as "<redacted>".
// clang-format off
#define TARNWICK_USER_INFO_FIELDS(F)            \
    F(qint64,     userId,        -1)            \
    F(QString,    username,      {})            \
    F(QString,    avatar,        {})            \
    F(bool,       isDonateUser,  false)         \
    F(bool,       isSeedUser,    false)         \
    F(SecretText, token,         {})            \
    F(QString,    extraMsg,      {})            \
    F(QString,    extraMsgColor, {})
// clang-format on

struct UserInfo
{
    TARNWICK_USER_INFO_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_RECORD(UserInfo, TARNWICK_USER_INFO_FIELDS)
    TARNWICK_RECORD_COPY(UserInfo, TARNWICK_USER_INFO_FIELDS)

    // A missing key or null gives the field's signed-out value; a value of the wrong kind throws
    // RecordDecodeError; numbers are truncated toward zero.
    static UserInfo fromJson(const QJsonObject &object);
    // Every field under its name, the token included.
    QJsonObject toJson() const;

    // Signed in: a user id and a token.
    bool isLogin() const { return userId != -1 && !token.isEmpty(); }

    static UserInfo load();
    // The record sign-out stores: nobody, with the default avatar.
    static UserInfo signedOut();
    // The default avatar's address: the configured storage address and the picture's path; empty
    // when no storage address is configured.
    static QString defaultAvatarUrl();
};

// What a sign-out ended in.
enum class LogoutOutcome {
    // Signed out; the synchronised tables were emptied.
    done,
    // Signed out; the rows with unsent changes were kept for the same account to sign in again.
    keptUnsent,
    // Nothing was emptied and the user is still signed in; the failure was shown.
    failed,
};

class LogoutCompletion;

class UserInfoNotifier : public Notifier<UserInfo>
{
    Q_OBJECT
public:
    UserInfoNotifier();
    ~UserInfoNotifier() override;

    // Publishes `info` at once (watchers see the new user before the store is written), then
    // stores its fields, all writes started at once; completes when every write has.
    QCoro::Task<void> saveUserInfo(UserInfo info);
    // Completes when no saveUserInfo is writing; at once when none is. What watches the user and
    // reads the stored sign-in (the request signing, the live connection) waits for it after a
    // change, so that it never goes out with the user or token of before.
    QCoro::Task<void> waitSaved();
    // Publishes a copy with the new name or avatar and stores that key, without waiting.
    void saveUsername(const QString &username);
    void saveAvatar(const QString &avatar);

    // Signs out and empties the local copy of the synchronised data (templates stay; so do the
    // pending uploads of other users). The sync epoch is raised first. The tables are emptied in
    // one transaction: when that fails nothing is lost, the user stays signed in and the failure
    // is shown. While a sign-out runs, further calls only wait for it and yield its outcome.
    QCoro::Task<LogoutOutcome> logout();
    // The sign-out that a refused session (the server's 20002 or 20003) triggers. Without
    // unsent changes it is `logout`. With some, the user is signed out but the rows stay, marked
    // as kept for that account: the same account picks them up at its next sign-in, another
    // account's sign-in removes them first (SignInCompletion). Nothing unsent is lost silently.
    QCoro::Task<LogoutOutcome> logoutExpired();
    // Completes when no sign-out is running; at once when none is.
    QCoro::Task<void> waitLogoutComplete();

    // The account whose unsent rows an expired session kept, -1 when none ("logout_kept_user_id").
    static qint64 keptUserId();
    static QCoro::Task<bool> setKeptUserId(qint64 userId);

Q_SIGNALS:
    // The last saveUserInfo that was writing has completed.
    void saved();

private:
    QCoro::Task<LogoutOutcome> runLogout(bool expired);
    QCoro::Task<LogoutOutcome> signOutKeepingRows(qint64 userId, qint64 unsent);
    QCoro::Task<bool> storeSignedOut();

    std::shared_ptr<LogoutCompletion> m_pendingLogout;
    int m_savesInFlight = 0;
};

inline const Provider<UserInfoNotifier> userInfoProvider { [](ProviderContainer &) {
    return std::make_unique<UserInfoNotifier>();
} };

} // namespace tarnwick
