#include "ToolkitTestSupport.h"

#include "common/Drive.h"
#include "core/base/SpUtil.h"
#include "core/net/ApiConfig.h"
#include "core/net/DioManager.h"
#include "core/net/FileSecretBackend.h"
#include "core/net/TokenStore.h"
#include "ui/toolkit/CheckUtil.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/UrlUtil.h"

#include <QJsonDocument>
#include <QLabel>

#include <deque>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// A client that answers from a script and records the paths it was asked for.
class ScriptedClient : public DioManager
{
public:
    std::deque<RawReply> replies;
    QStringList paths;

    void envelope(int code, const QString &msg, const QJsonObject &data = {})
    {
        QJsonObject e { { QStringLiteral("code"), code }, { QStringLiteral("msg"), msg } };
        if (!data.isEmpty()) {
            e.insert(QStringLiteral("data"), data);
        }
        replies.push_back(RawReply { RawReply::Kind::Ok, 200, {}, QJsonDocument(e).toJson() });
    }
    void offline() { replies.push_back(RawReply { RawReply::Kind::Offline, 0, {}, {} }); }
    void unreachable(const QString &text = QStringLiteral("refused"))
    {
        replies.push_back(RawReply { RawReply::Kind::Failure, 0, text, {} });
    }
    // What every call ends in while no server is configured.
    void unconfigured() { unreachable(ApiConfig::notConfiguredMessage()); }
    void unreadable() { replies.push_back(RawReply { RawReply::Kind::Ok, 200, {}, QByteArray("<html>") }); }

protected:
    QCoro::Task<RawReply> exchange(Exchange exchange) override
    {
        paths << exchange.path;
        RawReply next { RawReply::Kind::Failure, 0, QStringLiteral("no scripted reply"), {} };
        if (!replies.empty()) {
            next = replies.front();
            replies.pop_front();
        }
        co_return next;
    }
};

class CheckUtilTest : public ToolkitFixture
{
protected:
    void SetUp() override
    {
        ToolkitFixture::SetUp();
        TokenStore::resetForTests();
        drive(TokenStore::init(std::make_unique<FileSecretBackend>(dir.path() + QStringLiteral("/unused.json")),
            std::make_unique<FileSecretBackend>(dir.path() + QStringLiteral("/secrets.json"))));
        DioManager::setInstance(&client);
        configured = ApiConfig::current();
        setServerConfigured(true);
        CheckUtil::setVersionCodeSource([] { return qint64(10200); });
        UrlUtil::setOpener([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override
    {
        UrlUtil::setOpener({});
        CheckUtil::setVersionCodeSource({});
        DioManager::setInstance(nullptr);
        ApiConfig::setCurrent(configured);
        TokenStore::resetForTests();
        ToolkitFixture::TearDown();
    }
    static void setServerConfigured(bool on)
    {
        ApiConfig config;
        if (on) {
            config.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
            config.signingConstant = QStringLiteral("TESTCONSTANT0123456789ABCDEFGH");
        }
        ApiConfig::setCurrent(config);
        ASSERT_EQ(ApiConfig::current().isConfigured(), on);
    }
    // The start-up chain as the workspace runs it after its first frame.
    void runStartChain()
    {
        if (!news()) {
            return;
        }
        if (!CheckUtil::checkUpdateContent(window)) {
            return;
        }
        checkUpdate(false);
    }
    void signIn()
    {
        drive(SpUtil::putInt(QStringLiteral("userId"), 7));
        drive(TokenStore::setToken(QStringLiteral("tok")));
    }
    static QJsonObject announcement(qint64 id, qint64 type, const QString &target)
    {
        return { { QStringLiteral("id"), id }, { QStringLiteral("type"), type },
            { QStringLiteral("title"), QStringLiteral("<b>新功能</b>") }, { QStringLiteral("image"), QString() },
            { QStringLiteral("param1"), target } };
    }
    static QJsonObject update(qint64 code, bool force,
        const QString &downloadUrl = QStringLiteral("https://example.com/tarnwick-1.3.0.deb"))
    {
        return { { QStringLiteral("lastestVersionName"), QStringLiteral("1.3.0") },
            { QStringLiteral("lastestVersionCode"), code },
            { QStringLiteral("updateContent"), QStringLiteral("修复了若干问题") },
            { QStringLiteral("downloadUrl"), downloadUrl }, { QStringLiteral("isForce"), force },
            { QStringLiteral("isBeta"), false }, { QStringLiteral("huaweiValid"), false },
            { QStringLiteral("honorValid"), false }, { QStringLiteral("miuiValid"), false },
            { QStringLiteral("oppoValid"), false }, { QStringLiteral("vivoValid"), false },
            { QStringLiteral("meizuValid"), false } };
    }
    bool news() { return drive(CheckUtil::checkNews(QPointer<QWidget>(window))); }
    bool checkUpdate(bool manual) { return drive(CheckUtil::checkUpdate(QPointer<QWidget>(window), manual)); }
    QString titleShown()
    {
        auto *title = find<QLabel>("dialogTitle");
        return title ? title->text() : QString();
    }
    QStringList toastTexts() const
    {
        QStringList out;
        for (const auto &[type, text] : toasts) {
            out << text;
        }
        return out;
    }

    ScriptedClient client;
    QStringList opened;
    ApiConfig configured;
};
} // namespace

// A start whose configured server cannot be reached tells of each failed request with the
// reply's message, so a signed-in start shows two cards (the announcement's and the update
// check's) and a guest's one; offline, or with no server configured, a start shows nothing. The
// chain goes on after a failure either way, and a reply the client could not read is told once.
TEST_F(CheckUtilTest, StartUpFailures)
{
    const QString announcement = QStringLiteral("/console/launchDialog");
    const QString update = QStringLiteral("/console/appUpdate/v1");
    const struct
    {
        const char *name;
        bool configured;
        bool signedIn;
        std::function<void(ScriptedClient &)> script;
        QStringList toasts;
        QStringList paths;
    } rows[] = {
        { "unreachable, signed in", true, true,
            [](ScriptedClient &c) {
                c.unreachable(QStringLiteral("Connection refused"));
                c.unreachable(QStringLiteral("HTTP 502 Bad Gateway"));
            },
            { QStringLiteral("Connection refused"), QStringLiteral("HTTP 502 Bad Gateway") }, { announcement, update } },
        { "unreachable, guest", true, false, [](ScriptedClient &c) { c.unreachable(QStringLiteral("连接超时")); },
            { QStringLiteral("连接超时") }, { update } },
        { "refused, signed in", true, true,
            [](ScriptedClient &c) {
                c.envelope(500, QStringLiteral("<i>服务维护中</i>"));
                c.envelope(401, QStringLiteral("登录已过期"));
            },
            { QStringLiteral("<i>服务维护中</i>"), QStringLiteral("登录已过期") }, { announcement, update } },
        { "unreadable, guest", true, false, [](ScriptedClient &c) { c.unreadable(); },
            { DioManager::unreadableReplyText() }, { update } },
        { "offline, signed in", true, true,
            [](ScriptedClient &c) {
                c.offline();
                c.offline();
            },
            {}, { announcement, update } },
        { "offline, guest", true, false, [](ScriptedClient &c) { c.offline(); }, {}, { update } },
        { "no server, signed in", false, true,
            [](ScriptedClient &c) {
                c.unconfigured();
                c.unconfigured();
            },
            {}, { announcement, update } },
        { "no server, guest", false, false, [](ScriptedClient &c) { c.unconfigured(); }, {}, { update } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        setServerConfigured(row.configured);
        if (row.signedIn) {
            signIn();
        } else {
            drive(TokenStore::setToken(QString()));
        }
        toasts.clear();
        client.paths.clear();
        row.script(client);
        runStartChain();
        EXPECT_EQ(toastTexts(), row.toasts);
        for (const auto &[type, text] : toasts) {
            EXPECT_EQ(type, ToastType::error);
        }
        EXPECT_EQ(client.paths, row.paths);
        EXPECT_EQ(top(), nullptr);
    }
}

// The check the user asks for (about page) tells of every failure: offline, no server, refused.
TEST_F(CheckUtilTest, AskedUpdateCheckTellsEveryFailure)
{
    client.offline();
    EXPECT_TRUE(checkUpdate(true));
    setServerConfigured(false);
    client.unconfigured();
    EXPECT_TRUE(checkUpdate(true));
    setServerConfigured(true);
    client.unreachable(QStringLiteral("Connection refused"));
    EXPECT_TRUE(checkUpdate(true));
    EXPECT_EQ(toastTexts(),
        (QStringList { QStringLiteral("网络不可用，请检查网络连接"), ApiConfig::notConfiguredMessage(),
            QStringLiteral("Connection refused") }));
}

// An announcement newer than the last one answered is shown once, its server title as plain text;
// Cancel remembers it, a press outside does not, and an older or equal id shows nothing.
TEST_F(CheckUtilTest, AnnouncementIsAnsweredOncePerId)
{
    signIn();
    client.envelope(200, {}, announcement(5, 9, {}));
    EXPECT_FALSE(news());
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(titleShown(), QStringLiteral("<b>新功能</b>"));
    EXPECT_EQ(find<QLabel>("dialogTitle")->textFormat(), Qt::PlainText);
    pressOutside();
    EXPECT_EQ(SpUtil::getInt(CheckUtil::kLaunchDialogId, -1), -1);

    client.envelope(200, {}, announcement(5, 9, {}));
    EXPECT_FALSE(news());
    click(find<TextButton>("dialogCancel"));
    EXPECT_EQ(SpUtil::getInt(CheckUtil::kLaunchDialogId, -1), 5);

    client.envelope(200, {}, announcement(5, 9, {}));
    EXPECT_TRUE(news());
    EXPECT_EQ(top(), nullptr);
}

// Confirming an announcement acts on its target by the address rule: a web link opens once,
// only over https and with no second question (the press on the notice's OK is the consent); a
// page only from the allowed list.
TEST_F(CheckUtilTest, AnnouncementTargetsFollowTheAddressRule)
{
    signIn();
    const struct
    {
        qint64 type;
        const char *target;
        QStringList opened;
        QStringList toasts;
    } rows[] = {
        { 0, "https://example.com/news", { "https://example.com/news" }, {} },
        { 1, "https://example.com/web", { "https://example.com/web" }, {} },
        { 0, "http://example.com/news", {}, { "无法打开链接http://example.com/news" } },
        { 1, "file:///etc/passwd", {}, { "无法打开链接file:///etc/passwd" } },
        { 0, "javascript:alert(1)", {}, { "无法打开链接javascript:alert(1)" } },
        { 2, "com.example", {}, { "暂不支持跳转该平台应用市场" } },
    };
    qint64 id = 10;
    for (const auto &row : rows) {
        opened.clear();
        toasts.clear();
        client.envelope(200, {}, announcement(++id, row.type, QString::fromUtf8(row.target)));
        ASSERT_FALSE(news()) << row.target;
        click(find<TextButton>("dialogOk"));
        EXPECT_EQ(SpUtil::getInt(CheckUtil::kLaunchDialogId, -1), id);
        EXPECT_EQ(top(), nullptr) << row.target << ": a second dialog opened";
        EXPECT_EQ(opened, row.opened) << row.target;
        EXPECT_EQ(toastTexts(), row.toasts) << row.target;
    }
}

// The update offer: the notes are kept for the new version; a skipped version stays quiet at
// start-up but not when asked; a forced update cannot be skipped; no newer version tells only
// the user who asked.
TEST_F(CheckUtilTest, UpdateOffer)
{
    client.envelope(200, {}, update(10300, false));
    EXPECT_FALSE(checkUpdate(false));
    EXPECT_EQ(titleShown(), QStringLiteral("发现新版本1.3.0"));
    EXPECT_EQ(SpUtil::getString(CheckUtil::notesKey(10300), {}), QStringLiteral("修复了若干问题"));
    click(find<TextButton>("dialogCancel"));
    EXPECT_EQ(SpUtil::getInt(CheckUtil::kJumpVersion, -1), 10300);

    client.envelope(200, {}, update(10300, false));
    EXPECT_TRUE(checkUpdate(false));
    EXPECT_EQ(top(), nullptr);
    client.envelope(200, {}, update(10300, false));
    EXPECT_FALSE(checkUpdate(true));
    click(find<TextButton>("dialogOk"));
    // "现在更新" itself is the consent: the address opens once, with no second question.
    EXPECT_EQ(top(), nullptr);
    EXPECT_EQ(opened, QStringList { QStringLiteral("https://example.com/tarnwick-1.3.0.deb") });
    // An address that is not https is refused, as the announcements' are.
    for (const QString &url :
        { QStringLiteral("http://example.com/t.deb"), QStringLiteral("file:///tmp/t.deb") }) {
        opened.clear();
        client.envelope(200, {}, update(10300, false, url));
        EXPECT_FALSE(checkUpdate(true));
        click(find<TextButton>("dialogOk"));
        EXPECT_EQ(top(), nullptr);
        EXPECT_TRUE(opened.isEmpty()) << url.toStdString();
        EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("无法打开链接") + url });
        toasts.clear();
    }

    client.envelope(200, {}, update(10400, true));
    EXPECT_FALSE(checkUpdate(false));
    click(find<TextButton>("dialogCancel"));
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("该版本有重大更新，无法忽略，请尽快更新") });
    EXPECT_EQ(SpUtil::getInt(CheckUtil::kJumpVersion, -1), 10300);

    toasts.clear();
    client.envelope(200, {}, update(10200, false));
    EXPECT_TRUE(checkUpdate(false));
    client.envelope(200, {}, update(10200, false));
    EXPECT_TRUE(checkUpdate(true));
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("已经是最新版本了") });
}

// The notes of the installed version are shown once, as plain text, only when an update check
// learned them, with "给个好评" and "我知道了": either answers them, and "给个好评" thanks with an
// info card (it opens nothing).
TEST_F(CheckUtilTest, NotesOfTheInstalledVersionOnce)
{
    EXPECT_TRUE(CheckUtil::checkUpdateContent(window));
    const struct
    {
        const char *button;
        QList<std::pair<ToastType, QString>> toasts;
    } rows[] = {
        { "dialogOk", { { ToastType::info, QStringLiteral("好评已接收，感谢您的支持~") } } },
        { "dialogCancel", {} },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.button);
        toasts.clear();
        drive(SpUtil::putString(CheckUtil::notesKey(10200), QStringLiteral("<h1>新版本</h1>")));
        drive(SpUtil::putBool(CheckUtil::notesReadKey(10200), false));
        EXPECT_FALSE(CheckUtil::checkUpdateContent(window));
        EXPECT_EQ(titleShown(), QStringLiteral("本次更新内容"));
        bool plain = false;
        for (QLabel *label : top()->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("<h1>新版本</h1>")) {
                plain = label->textFormat() == Qt::PlainText;
            }
        }
        EXPECT_TRUE(plain);
        ASSERT_NE(find<TextButton>("dialogOk"), nullptr);
        ASSERT_NE(find<TextButton>("dialogCancel"), nullptr);
        EXPECT_EQ(find<TextButton>("dialogOk")->text(), QStringLiteral("给个好评"));
        EXPECT_EQ(find<TextButton>("dialogCancel")->text(), QStringLiteral("我知道了"));
        pressOutside();
        ASSERT_NE(top(), nullptr);
        click(find<TextButton>(row.button));
        EXPECT_EQ(top(), nullptr);
        EXPECT_EQ(toasts, row.toasts);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(CheckUtil::checkUpdateContent(window));
    }
}

// The reminder-setup notice: "取消" answers it; "去设置" while signed out asks to sign in and
// leaves it to come back; a press outside stores nothing.
TEST_F(CheckUtilTest, ReminderSetupNotice)
{
    EXPECT_FALSE(CheckUtil::checkHasShowNotifySetting(window, false));
    EXPECT_EQ(top(), nullptr);

    EXPECT_FALSE(CheckUtil::checkHasShowNotifySetting(window));
    EXPECT_EQ(titleShown(), QStringLiteral("缺少重要设置"));
    pressOutside();
    EXPECT_FALSE(SpUtil::getBool(CheckUtil::kHasShownNotifySetting, false));

    EXPECT_FALSE(CheckUtil::checkHasShowNotifySetting(window));
    click(find<TextButton>("dialogOk"));
    EXPECT_EQ(titleShown(), QStringLiteral("需要登录"));
    click(find<TextButton>("dialogCancel"));
    EXPECT_FALSE(SpUtil::getBool(CheckUtil::kHasShownNotifySetting, false));

    EXPECT_FALSE(CheckUtil::checkHasShowNotifySetting(window));
    click(find<TextButton>("dialogCancel"));
    EXPECT_TRUE(CheckUtil::checkHasShowNotifySetting(window));
}

// The first start is remembered once.
TEST_F(CheckUtilTest, FirstOpenIsStoredOnce)
{
    EXPECT_TRUE(CheckUtil::checkStar());
    const qint64 first = SpUtil::getInt(CheckUtil::kFirstOpenTimestamp, 0);
    EXPECT_GT(first, 0);
    clock->advance(60000);
    CheckUtil::checkStar();
    EXPECT_EQ(SpUtil::getInt(CheckUtil::kFirstOpenTimestamp, 0), first);
}
