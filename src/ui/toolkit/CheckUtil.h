#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace tarnwick {

// The notices the application shows by itself. After the workspace's first frame the shell runs
// the start-up chain, each step only when the one before answered true (nothing shown):
//
//     checkStar() -> checkNews(ctx) -> checkUpdateContent(ctx) -> checkUpdate(ctx, false)
//
// so one start shows at most one notice. ToolkitSetup::install hands the chain to the shell.
//
// Server texts (titles, notes, messages) are shown as plain text. Links and pages a notice names
// open only by the address rule: an https link once the user pressed the notice's own button, a
// page only when the server may name it (UrlUtil::serverRoutes).
//
// A failed request is logged and the chain goes on. A configured server that could not be reached
// (a transport failure) or that refused (another code) shows the reply's message as an error card,
// so one start can show two. Offline, or with no server configured, a check the program starts by
// itself shows nothing; the check the user asked for (about page) tells of every failure.
class CheckUtil
{
public:
    static inline const QString kFirstOpenTimestamp = QStringLiteral("first_open_timestamp");
    static inline const QString kLaunchDialogId = QStringLiteral("launch_dialog_id");
    static inline const QString kJumpVersion = QStringLiteral("jump_version");
    static inline const QString kHasShownNotifySetting = QStringLiteral("has_shown_notify_setting");
    static inline const QString kHasReadSuffix = QStringLiteral("hasRead");

    // Stores the time of the first start once; true.
    static bool checkStar();
    // The server's announcement, for signed-in users: a picture notice for an id newer than the
    // last one answered. False when it was shown.
    static QCoro::Task<bool> checkNews(QPointer<QWidget> context);
    // The notes of the installed version, once, when an update check learned them earlier.
    // False when they were shown.
    static bool checkUpdateContent(QWidget *context);
    // The offer to update to a newer version (`manual`: asked from the about page, which also
    // hears "已经是最新版本了" and ignores a skipped version). False when the offer was shown.
    static QCoro::Task<bool> checkUpdate(QPointer<QWidget> context, bool manual);
    // Whether the reminder-setup notice was answered; when not and `showDialogWhenNotShow`, it
    // is shown. True only when it was answered before.
    static bool checkHasShowNotifySetting(QWidget *context, bool showDialogWhenNotShow = true);
    // The desktop asks nothing before the first welcome page: true, the callback is not called.
    static bool checkPrivacy(const std::function<void()> &onAgree);

    // The installed version code: the build number as an integer. Tests replace its source.
    static qint64 installedVersionCode();
    static void setVersionCodeSource(std::function<qint64()> source);

    // The key under which the notes of version `code` are kept, and its "read" flag.
    static QString notesKey(qint64 code) { return QString::number(code); }
    static QString notesReadKey(qint64 code) { return notesKey(code) + kHasReadSuffix; }
};

} // namespace tarnwick
