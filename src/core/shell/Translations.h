/*
 * Holds the interface texts as default member values, so a default-constructed Translations is the
 * complete Chinese table. buildSync() hands out the shared table and t() is its short form; some
 * texts sit in nested groups, reached for example as t().dialog.cancel. AppLocaleUtils is separate
 * from the texts: it matches the system's locale against a list for the toolkit.
 */
#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace tarnwick {

// Names the locales buildSync() accepts; both values lead to the same table.
enum class AppLocale { zhCn, en };

// The shared texts of the interface. Every locale shows the Chinese texts: the English table
// has none of its own.
struct Translations
{
    struct Tab
    {
        QString trob = QStringLiteral("Trob");
        QString tasks = QStringLiteral("待办");
        QString memo = QStringLiteral("小记");
        QString note = QStringLiteral("笔记");
        QString me = QStringLiteral("我的");
    };
    struct Dialog
    {
        // Same words as the top-level cancel and confirm but separate values, so a new wording has
        // to be made in both places.
        QString cancel = QStringLiteral("取消");
        QString confirm = QStringLiteral("确定");
        QString loading = QStringLiteral("加载中");
    };
    struct Login
    {
        QString google = QStringLiteral("通过Google账号登录");
        QString apple = QStringLiteral("通过Apple ID登录");
        QString huawei = QStringLiteral("通过华为账号登录");
        QString wechat = QStringLiteral("通过微信账号登录");
    };

    QString appName = QStringLiteral("Tarnwick");
    QString inbox = QStringLiteral("收集箱");
    QString cancel = QStringLiteral("取消");
    QString confirm = QStringLiteral("确定");
    QString hint = QStringLiteral("提示");
    QString genericError = QStringLiteral("未知错误");
    QString emptyList = QStringLiteral("空空如也");
    QString noTaskInCategory = QStringLiteral("此分类下无待办");
    QString noNoteInCategory = QStringLiteral("此分类下无笔记");
    QString addTaskHint = QStringLiteral("添加一条新任务");
    // The curly quotation marks are part of the text and need no escaping in the literal.
    QString addTaskExample1 = QStringLiteral("试试“提醒我明天上午取快递”");
    QString addTaskExample2 = QStringLiteral("试试“提醒晚上六点半看电影”");
    QString taskDescriptionHint = QStringLiteral("请输入任务描述（选填）");
    QString addNoteTitleHint = QStringLiteral("添加笔记标题");
    QString addMemoTitleHint = QStringLiteral("添加小记标题（选填）");
    QString contentHint = QStringLiteral("请输入内容");
    QString tapTaskForDetail = QStringLiteral("点击待办查看详情");
    QString tapMemoForDetail = QStringLiteral("点击小记查看详情");
    QString today = QStringLiteral("今天");
    QString tonight = QStringLiteral("今晚");
    QString tomorrow = QStringLiteral("明天");
    QString thisSaturday = QStringLiteral("本周六");
    QString nextMonday = QStringLiteral("下周一");
    QString clear = QStringLiteral("清除");
    // The two badge texts are one character long; a longer wording would need more room where they
    // are drawn.
    QString badgeDayOff = QStringLiteral("休");
    QString badgeWorkday = QStringLiteral("班");
    // The limit of three is wording; nothing here counts or enforces it.
    QString trobTip = QStringLiteral("建议不超过3个，只选最重要的");
    QString noTrobInPeriod = QStringLiteral("此时间内无Trob");
    QString categoryMembers = QStringLiteral("分类成员");
    QString inviteMember = QStringLiteral("邀请成员");
    QString inviteCode = QStringLiteral("邀请码");
    // The ten minutes are plain text: if the lifetime of a code changes, this sentence must be
    // changed by hand.
    QString inviteCodeHint =
        QStringLiteral("点击邀请码复制，并发送给朋友，对方可使用此码加入工作区，邀请码有效期为10分钟。");
    QString copySuccess = QStringLiteral("复制成功");
    QString workspaceName = QStringLiteral("工作区名称");
    QString joinSharedCategory = QStringLiteral("加入共享分类");
    QString removeMemberConfirm =
        QStringLiteral("确定移出此成员吗？移出后对方将无法再查看此工作区中的内容，请谨慎操作！");
    QString remove = QStringLiteral("移除");
    QString removeSuccess = QStringLiteral("移除成功");
    QString leaveWorkspaceConfirm = QStringLiteral("确定要退出该工作区吗？退出后将无法再查看其中的内容，请谨慎操作！");
    QString leave = QStringLiteral("退出");
    QString leaveSuccess = QStringLiteral("退出成功");
    // The groups are held by value, so they live and are copied with the table.
    Tab tab;
    Dialog dialog;
    Login login;

    // The created-at line of memo and note rows.
    QString create(const QString &date) const { return QStringLiteral("创建于 · ") + date; }

    // The table of a locale.
    static const Translations &buildSync(AppLocale locale);
};

// The current translations (always the Simplified Chinese table: nothing changes the locale).
const Translations &t();

// The order of supportedLocales() matters: resolve() falls back to the first entry of the list it
// is given, so putting English first would make it the choice for, say, a French system.
class AppLocaleUtils
{
public:
    // zh-CN, then en.
    static QList<QLocale> supportedLocales();
    // The toolkit's locale for the system's: same language and country, else same language,
    // else the first supported one.
    static QLocale resolve(const std::optional<QLocale> &system, const QList<QLocale> &supported);
};

} // namespace tarnwick
