#include "core/account/UserInfo.h"

#include "core/account/LogoutCompletion.h"
#include "core/account/UserDataReset.h"
#include "core/account/UserInfoPageData.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/detail/CurrentTodoIndexIdProvider.h"
#include "core/net/ApiConfig.h"
#include "core/net/TokenStore.h"
#include "core/shell/HomeWidgetUtil.h"
#include "core/sync/SyncEpoch.h"
#include "core/toolkit/ToastUtil.h"

#include <QCoro/QCoroSignal>

#include <exception>
#include <vector>

namespace tarnwick {

namespace {
const QString kKeptUserKey = QStringLiteral("logout_kept_user_id");

QString logoutErrorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}
} // namespace

TARNWICK_RECORD_DEFINE(UserInfo)
TARNWICK_RECORD_DEFINE_COPY(UserInfo, TARNWICK_USER_INFO_FIELDS)

UserInfo UserInfo::fromJson(const QJsonObject &object)
{
    UserInfo info;
    visitFields([&](QLatin1StringView name, auto member) {
        const QJsonValue value = object.value(name);
        if (!value.isUndefined() && !value.isNull()) {
            replydetail::decodeValue(info.*member, value, recordName, name);
        }
    });
    return info;
}

QJsonObject UserInfo::toJson() const
{
    return replydetail::encodeReply(*this);
}

UserInfo UserInfo::load()
{
    UserInfo u;
    u.userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    u.username = SpUtil::getString(QStringLiteral("userName"), QString());
    u.avatar = SpUtil::getString(QStringLiteral("avatar"), QString());
    u.isDonateUser = SpUtil::getBool(QStringLiteral("isDonateUser"), false);
    u.isSeedUser = SpUtil::getBool(QStringLiteral("isSeedUser"), false);
    u.token = TokenStore::token();
    u.extraMsg = SpUtil::getString(QStringLiteral("extraMsg"), QString());
    u.extraMsgColor = SpUtil::getString(QStringLiteral("extraMsgColor"), QString());
    return u;
}

UserInfo UserInfo::signedOut()
{
    UserInfo u;
    u.avatar = defaultAvatarUrl();
    return u;
}

QString UserInfo::defaultAvatarUrl()
{
    const QUrl base = ApiConfig::current().storagePublicUrl;
    if (base.isEmpty()) {
        return QString();
    }
    QString text = base.toString();
    if (!text.endsWith(QLatin1Char('/'))) {
        text += QLatin1Char('/');
    }
    return text + QStringLiteral("2020-02-22-default_avatar.png");
}

UserInfoNotifier::UserInfoNotifier()
    : Notifier<UserInfo>(UserInfo::load())
{
}

UserInfoNotifier::~UserInfoNotifier() = default;

QCoro::Task<void> UserInfoNotifier::saveUserInfo(UserInfo info)
{
    // Counted from before the user is published (its watchers run inside `set` and may ask
    // waitSaved at once) to after the last write, whatever ends the wait.
    struct SaveInFlight
    {
        UserInfoNotifier *notifier;
        explicit SaveInFlight(UserInfoNotifier *n)
            : notifier(n)
        {
            ++notifier->m_savesInFlight;
        }
        ~SaveInFlight()
        {
            if (--notifier->m_savesInFlight == 0) {
                Q_EMIT notifier->saved();
            }
        }
    } inFlight(this);
    set(info);
    // Every write starts here, in this call: the stored values (held in memory at once) are the
    // new ones before anything else runs, and one slow write never holds the token back.
    std::vector<QCoro::Task<void>> writes;
    writes.push_back(SpUtil::putInt(QStringLiteral("userId"), info.userId));
    writes.push_back(SpUtil::putString(QStringLiteral("userName"), info.username));
    writes.push_back(SpUtil::putString(QStringLiteral("avatar"), info.avatar));
    writes.push_back(SpUtil::putBool(QStringLiteral("isDonateUser"), info.isDonateUser));
    writes.push_back(SpUtil::putBool(QStringLiteral("isSeedUser"), info.isSeedUser));
    // The token goes to the secret store, never into the plain settings file.
    QCoro::Task<bool> token = TokenStore::setToken(info.token);
    writes.push_back(SpUtil::putString(QStringLiteral("extraMsg"), info.extraMsg));
    writes.push_back(SpUtil::putString(QStringLiteral("extraMsgColor"), info.extraMsgColor));
    for (QCoro::Task<void> &write : writes) {
        co_await write;
    }
    co_await token;
}

QCoro::Task<void> UserInfoNotifier::waitSaved()
{
    while (m_savesInFlight > 0) {
        co_await qCoro(this, &UserInfoNotifier::saved);
    }
}

void UserInfoNotifier::saveUsername(const QString &username)
{
    UserInfo next = value();
    next.username = username;
    set(next);
    SpUtil::putString(QStringLiteral("userName"), username);
}

void UserInfoNotifier::saveAvatar(const QString &avatar)
{
    UserInfo next = value();
    next.avatar = avatar;
    set(next);
    SpUtil::putString(QStringLiteral("avatar"), avatar);
}

qint64 UserInfoNotifier::keptUserId()
{
    return SpUtil::getInt(kKeptUserKey, -1);
}

QCoro::Task<bool> UserInfoNotifier::setKeptUserId(qint64 userId)
{
    QCoro::Task<std::optional<bool>> save = SpUtil::saveData<qint64>(kKeptUserKey, userId);
    const std::optional<bool> stored = co_await save;
    co_return stored.value_or(false);
}

QCoro::Task<LogoutOutcome> UserInfoNotifier::logout()
{
    return runLogout(false);
}

QCoro::Task<LogoutOutcome> UserInfoNotifier::logoutExpired()
{
    return runLogout(true);
}

QCoro::Task<void> UserInfoNotifier::waitLogoutComplete()
{
    if (std::shared_ptr<LogoutCompletion> pending = m_pendingLogout) {
        co_await pending->wait();
    }
}

QCoro::Task<bool> UserInfoNotifier::storeSignedOut()
{
    QCoro::Task<void> save = saveUserInfo(UserInfo::signedOut());
    co_await save;
    // saveUserInfo does not report its writes; read back what a restart would see.
    co_return SpUtil::getInt(QStringLiteral("userId"), -1) == -1 && TokenStore::token().isEmpty();
}

QCoro::Task<LogoutOutcome> UserInfoNotifier::runLogout(bool expired)
{
    if (std::shared_ptr<LogoutCompletion> running = m_pendingLogout) {
        co_return co_await running->wait();
    }
    auto handle = std::make_shared<LogoutCompletion>();
    m_pendingLogout = handle;
    ToastUtil::show(QString());
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    // Running sync of the old user stops at its next step, before anything is deleted, and no
    // run starts until the sign-out has ended: a download queued behind a stopped upload must
    // not write the old user's rows into the emptied tables.
    SyncEpoch::beginSignOut();
    struct SignOutEnd
    {
        ~SignOutEnd() { SyncEpoch::endSignOut(); }
    } signOutEnd;

    LogoutOutcome outcome = LogoutOutcome::failed;
    try {
        qint64 unsent = 0;
        if (expired) {
            QCoro::Task<qint64> count = UserDataReset::countUnsentChanges(userId);
            unsent = co_await count;
        }
        if (unsent > 0) {
            QCoro::Task<LogoutOutcome> keep = signOutKeepingRows(userId, unsent);
            outcome = co_await keep;
        } else {
            QCoro::Task<void> empty = UserDataReset::emptyAll(userId);
            co_await empty;
            outcome = LogoutOutcome::done;
        }
    } catch (const std::exception &e) {
        // Nothing was deleted: the transaction rolled back, and the user stays signed in so
        // that the data can still reach the server.
        LogUtil::e(QStringLiteral("logout exception: ") + logoutErrorText(e));
        ToastUtil::showError(QStringLiteral("退出登录失败，本地数据未改动：") + logoutErrorText(e));
    }

    if (outcome != LogoutOutcome::failed) {
        QStringList problems;
        QCoro::Task<bool> stored = storeSignedOut();
        const bool storedOk = co_await stored;
        if (!storedOk) {
            problems << QStringLiteral("登录信息");
        }
        if (outcome == LogoutOutcome::done) {
            QCoro::Task<bool> cursors = UserDataReset::resetDownloadCursors();
            const bool cursorsOk = co_await cursors;
            if (!cursorsOk) {
                problems << QStringLiteral("同步记录");
            }
            if (keptUserId() != -1) {
                QCoro::Task<bool> unmarked = setKeptUserId(-1);
                const bool unmarkedOk = co_await unmarked;
                if (!unmarkedOk) {
                    problems << QStringLiteral("保留数据标记");
                }
            }
        }
        auto &c = globalProviderContainer();
        c.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::all);
        c.read(currentCategoryIndexIdProvider).setShowCategoryId(QString());
        c.read(currentTodoIndexIdProvider).clear();
        // The account page's profile (name, number) belongs to the user who left.
        c.read(userInfoPageDataProvider).reset();
        HomeWidgetUtil::update(QStringLiteral("logout"));
        if (!problems.isEmpty()) {
            // The record is signed out in this run; a store that could not be written would
            // bring the old values back at the next start, so the user must know.
            const QString text = QStringLiteral("退出登录时未能保存：") + problems.join(QStringLiteral("、"));
            LogUtil::e(QStringLiteral("logout exception: ") + text);
            ToastUtil::showError(text);
        }
    }

    ToastUtil::dismiss();
    handle->complete(outcome);
    if (m_pendingLogout == handle) {
        m_pendingLogout.reset();
    }
    co_return outcome;
}

QCoro::Task<LogoutOutcome> UserInfoNotifier::signOutKeepingRows(qint64 userId, qint64 unsent)
{
    QCoro::Task<bool> marked = setKeptUserId(userId);
    const bool markedOk = co_await marked;
    if (!markedOk) {
        throw std::runtime_error("the kept account could not be stored");
    }
    LogUtil::w(
        QStringLiteral("session ended with %1 unsent changes of user %2; rows kept").arg(unsent).arg(userId));
    ToastUtil::showWarning(
        QStringLiteral("登录已失效，本机还有 %1 条未同步的更改，已为原账号保留。请用原账号重新登录以继续同步")
            .arg(unsent));
    co_return LogoutOutcome::keptUnsent;
}

} // namespace tarnwick
