/*
 * Decides which notice, if any, to put before the user, from server replies and flags kept in the
 * settings. Each check answers true when the caller may go on and false otherwise, without waiting
 * for the user: the buttons' callbacks write the flags later. The checks are linked through those
 * settings, since checkUpdate stores the notes of a newer version and checkUpdateContent shows
 * them once that version is the installed one. The two server checks are coroutines, so they hold
 * their widget in a QPointer and test it after the reply.
 */
#include "ui/toolkit/CheckUtil.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/net/ApiConfig.h"
#include "core/net/AppUpdateEntity.h"
#include "core/net/DioManager.h"
#include "core/net/LaunchDialogEntity.h"
#include "core/net/LoginCheckUtil.h"
#include "core/shell/PackageUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/net/LoginCheckDialog.h"
#include "ui/shell/Navigator.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/UrlUtil.h"

#include <QLabel>

namespace tarnwick {

namespace {
// A static inside a function is created on first use, so it does not depend on the initialisation
// order of other files. An empty function means that no replacement is set.
std::function<qint64()> &versionSource()
{
    static std::function<qint64()> source;
    return source;
}

// Tells of a failed reply. No network connection is no failure of the server: only the user who
// asked hears of it. Without a configured server no request is the user's, so only the check the
// user asked for says so. A configured server that could not be reached (a transport failure) or
// that refused tells its message every time, at start-up as well. A reply the client could not
// read has been shown already.
template <typename T> void reportFailure(const BaseEntity<T> &reply, const QString &what, bool userAsked)
{
    // Logged ahead of the returns below, so failures the user is not told about still leave a
    // trace.
    LogUtil::w(what + QStringLiteral(" failed: ") + reply.toError().toString());
    if (reply.shownToUser) {
        return;
    }
    if (reply.isClientError && reply.code == ErrorEntity::networkUnavailable().code) {
        if (userAsked) {
            ToastUtil::showError(QStringLiteral("网络不可用，请检查网络连接"));
        }
        return;
    }
    if (reply.isClientError && !ApiConfig::current().isConfigured() && !userAsked) {
        return;
    }
    // A blank message would give an empty card, so a general text takes its place.
    ToastUtil::showError(reply.message.trimmed().isEmpty() ? QStringLiteral("请求失败，请稍后重试") : reply.message);
}

// The view a notice opens from: the caller's while it still exists, else the root navigator.
QWidget *contextOr(QWidget *context)
{
    return context ? context : Navigator::root();
}

// The type decides how the target is read: 0 and 1 as a link, 2 as an id for the market, 3 as a
// page. Another type does nothing, yet the notice still counts as answered because its id is
// stored before this call.
void actOnAnnouncement(QPointer<QWidget> context, qint64 type, const QString &target)
{
    switch (type) {
    case 0:
    case 1:
        // A link the server chose: https only; the press on the notice's OK is the user's yes.
        UrlUtil::openUrl(contextOr(context), target, LinkSource::server);
        break;
    case 2:
        UrlUtil::launchMarketFromId(target);
        break;
    case 3:
        if (!UrlUtil::launchPage(contextOr(context), target, LinkSource::server)) {
            LogUtil::w(QStringLiteral("announcement names a page that cannot be opened: ") + target);
        }
        break;
    default:
        break;
    }
}
} // namespace

qint64 CheckUtil::installedVersionCode()
{
    if (versionSource()) {
        return versionSource()();
    }
    const PackageUtil *package = PackageUtil::instance();
    // A missing package or a build number that is not an integer gives 0, so checkUpdate then
    // takes every positive version code as newer.
    return package ? package->buildNumber().toLongLong() : 0;
}

void CheckUtil::setVersionCodeSource(std::function<qint64()> source)
{
    // Passing an empty function brings back the package's build number.
    versionSource() = std::move(source);
}

bool CheckUtil::checkStar()
{
    // 0 doubles as "not stored yet", so later starts keep the first time.
    if (SpUtil::getInt(kFirstOpenTimestamp, 0) == 0) {
        SpUtil::putInt(kFirstOpenTimestamp, Clock::instance().nowMs());
    }
    return true;
}

QCoro::Task<bool> CheckUtil::checkNews(QPointer<QWidget> context)
{
    if (!LoginCheckUtil::isLogin()) {
        co_return true;
    }
    const BaseEntity<LaunchDialogEntity> reply = co_await DioManager::instance().request<LaunchDialogEntity>(
        ApiMethod::GET, QStringLiteral("/console/launchDialog"));
    // The widget may have been destroyed while the request was pending. The id is not stored in
    // that case, so the announcement can come up on a later start.
    if (!context) {
        co_return true;
    }
    if (!reply.isSuccess()) {
        reportFailure(reply, QStringLiteral("announcement request"), false);
        co_return true;
    }
    // Ids are expected to grow. With 7 stored, a reply with id 7 or 5 is passed over and 8 is
    // shown; the default of -1 lets id 0 through the first time.
    if (!reply.data || reply.data->id <= SpUtil::getInt(kLaunchDialogId, -1)) {
        co_return true;
    }
    const LaunchDialogEntity notice = *reply.data;
    const qint64 id = notice.id;
    // Both callbacks store the id, so either answer settles the announcement. Until one of them
    // runs nothing is stored, and the same announcement would be offered again.
    DialogUtil::showSimpleImageDialog(
        context, notice.image.value_or(QString()),
        [id] { SpUtil::putInt(kLaunchDialogId, id); },
        [id, context, type = notice.type, target = notice.param1.value_or(QString())] {
            SpUtil::putInt(kLaunchDialogId, id);
            actOnAnnouncement(context, type, target);
        },
        notice.title.value_or(QString()));
    co_return false;
}

bool CheckUtil::checkUpdateContent(QWidget *context)
{
    const qint64 code = installedVersionCode();
    const QString notes = SpUtil::getString(notesKey(code), QString());
    // For version 12 the notes lie under "12" and the flag under "12hasRead". No notes are found
    // when no earlier update check stored them, and then the chain simply goes on.
    if (notes.trimmed().isEmpty() || SpUtil::getBool(notesReadKey(code), false)) {
        return true;
    }
    // The notes are read once: either button answers them, and "给个好评" only thanks.
    QLabel *text = ToolkitTheme::label(notes, &ThemeData::bodyMedium,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); });
    text->setContentsMargins(20, 0, 20, 0);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    DialogOptions o;
    o.title = QStringLiteral("本次更新内容");
    o.okText = QStringLiteral("给个好评");
    o.cancelText = QStringLiteral("我知道了");
    o.onOk = [code] {
        SpUtil::putBool(notesReadKey(code), true);
        ToastUtil::showInfo(QStringLiteral("好评已接收，感谢您的支持~"));
    };
    o.onCancel = [code] { SpUtil::putBool(notesReadKey(code), true); };
    // The flag is written only by the two buttons, so the dialog is not to be closed in another
    // way.
    o.cancelable = false;
    o.dialogWidth = DialogWidth::small;
    DialogUtil::showCustomDialog(context, text, std::move(o));
    return false;
}

QCoro::Task<bool> CheckUtil::checkUpdate(QPointer<QWidget> context, bool manual)
{
    const BaseEntity<AppUpdateEntity> reply = co_await DioManager::instance().request<AppUpdateEntity>(
        ApiMethod::GET, QStringLiteral("/console/appUpdate/v1"));
    if (!reply.isSuccess()) {
        reportFailure(reply, QStringLiteral("update check"), manual);
        co_return true;
    }
    // A successful reply without data is treated as a default entity, so the comparison below
    // needs no special case.
    const AppUpdateEntity update = reply.data.value_or(AppUpdateEntity {});
    if (update.lastestVersionCode > installedVersionCode()) {
        // Stored before the skip test, so the notes are there after installation even if the user
        // ignored this version's offer.
        SpUtil::putString(notesKey(update.lastestVersionCode), update.updateContent);
        // With 15 stored as skipped, an automatic check stays silent for 15 and offers 16. A
        // manual check offers both.
        if (!manual && SpUtil::getInt(kJumpVersion, -1) >= update.lastestVersionCode) {
            co_return true;
        }
        if (!context) {
            co_return true;
        }
        SimpleDialogOptions o;
        o.okText = QStringLiteral("现在更新");
        o.cancelText = QStringLiteral("忽略此版");
        o.cancelable = false;
        o.onOk = [context, url = update.downloadUrl] {
            // The server's address: https only; "现在更新" is the user's yes.
            UrlUtil::openUrl(contextOr(context), url, LinkSource::server);
        };
        o.onCancel = [force = update.isForce, code = update.lastestVersionCode] {
            // A forced version is not stored as skipped, so the next automatic check offers it
            // again; the button only explains why.
            if (force) {
                ToastUtil::showInfo(QStringLiteral("该版本有重大更新，无法忽略，请尽快更新"));
                return;
            }
            SpUtil::putInt(kJumpVersion, code);
        };
        DialogUtil::showSimpleDialog(
            context, update.updateContent, QStringLiteral("发现新版本") + update.lastestVersionName, std::move(o));
        co_return false;
    }
    if (manual) {
        ToastUtil::showInfo(QStringLiteral("已经是最新版本了"));
    }
    co_return true;
}

bool CheckUtil::checkHasShowNotifySetting(QWidget *context, bool showDialogWhenNotShow)
{
    if (SpUtil::getBool(kHasShownNotifySetting, false)) {
        return true;
    }
    if (showDialogWhenNotShow) {
        // The buttons may be pressed long after this function has returned, so the widget is held
        // weakly and contextOr() picks the root navigator if it has gone.
        QPointer<QWidget> guarded(context);
        SimpleDialogOptions o;
        o.okText = QStringLiteral("去设置");
        o.cancelText = QStringLiteral("取消");
        o.onCancel = [] { SpUtil::putBool(kHasShownNotifySetting, true); };
        o.onOk = [guarded] {
            // Without a login the flag stays unset, so the notice returns next time. Only opening
            // the settings page or pressing cancel counts as an answer.
            if (!LoginCheckUtil::isLogin()) {
                LoginCheckDialog::checkLogin(contextOr(guarded), QStringLiteral("通知提醒"));
                return;
            }
            SpUtil::putBool(kHasShownNotifySetting, true);
            PageUtil::openPage(contextOr(guarded), QStringLiteral("notificationpage"));
        };
        DialogUtil::showSimpleDialog(context,
            QStringLiteral("我们为您准备了『微信提醒』和『系统通知』两种提醒方式，您需要稍加设置才能使用。"),
            QStringLiteral("缺少重要设置"), std::move(o));
    }
    // Also false when no dialog was asked for, so a caller can use the function as a plain query.
    return false;
}

bool CheckUtil::checkPrivacy(const std::function<void()> &)
{
    return true;
}

} // namespace tarnwick
