#include "../toolkit/ToolkitTestSupport.h"

#include "common/Drive.h"
#include "common/TestEnvironment.h"
#include "core/account/UserInfo.h"
#include "core/base/ProviderContainer.h"
#include "core/net/TokenStore.h"
#include "core/shell/PackageUtil.h"
#include "ui/net/LoginCheckDialog.h"
#include "ui/shell/Navigator.h"

#include <QLabel>
#include <QMessageBox>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class LoginCheckDialogTest : public ToolkitFixture
{
protected:
    void SetUp() override
    {
        ToolkitFixture::SetUp();
        useTokenFileIn(dir.path());
        const auto plainPage = [](const RouteArgs &) { return new QWidget; };
        navigator = new Navigator(
            { RouteDef { QStringLiteral("/"), QStringLiteral("home"), {}, plainPage },
                RouteDef { QStringLiteral("/loginPage"), QStringLiteral("loginpage"), {}, plainPage } },
            window);
        navigator->resize(window->size());
        navigator->show();
        navigator->go(QStringLiteral("/"));
        PackageUtil::setGlobalContext(navigator);
        settle();
    }
    void TearDown() override
    {
        PackageUtil::setGlobalContext(nullptr);
        TokenStore::resetForTests();
        ToolkitFixture::TearDown();
    }
    void signIn()
    {
        UserInfo user;
        user.userId = 7;
        user.token = QStringLiteral("tok");
        drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(user));
    }
    QString textOf(const char *name)
    {
        auto *label = find<QLabel>(name);
        return label ? label->text() : QString();
    }

    Navigator *navigator = nullptr;
};
} // namespace

// Signed in, every guard lets the feature through and shows nothing.
TEST_F(LoginCheckDialogTest, SignedInPassesSilently)
{
    signIn();
    EXPECT_TRUE(LoginCheckDialog::checkLoginForStats(window));
    EXPECT_TRUE(LoginCheckDialog::checkLoginForFocusHistory(window));
    EXPECT_TRUE(LoginCheckDialog::checkLogin(window, QStringLiteral("通知提醒")));
    EXPECT_EQ(top(), nullptr);
}

// Signed out, the prompt opens on the window's own modal host (never a system dialog with a loop
// of its own) and the answer is false before the user has chosen; each guard names its feature
// and its description, the general one when the caller gave none. "暂不登录" goes nowhere.
TEST_F(LoginCheckDialogTest, PromptTexts)
{
    struct Case
    {
        std::function<bool()> check;
        QString content;
        QString subContent;
    } cases[] = {
        { [this] { return LoginCheckDialog::checkLoginForStats(window); },
            QStringLiteral("统计功能需要登录后才能使用"),
            QStringLiteral("登录后可以查看详细的使用统计和数据分析") },
        { [this] { return LoginCheckDialog::checkLoginForFocusHistory(window); },
            QStringLiteral("专注历史需要登录后才能使用"),
            QStringLiteral("登录后即可同步各设备的专注记录并查看完整历史列表") },
        { [this] { return LoginCheckDialog::checkLogin(window, QStringLiteral("通知提醒")); },
            QStringLiteral("通知提醒需要登录后才能使用"),
            QStringLiteral("登录后可以享受数据同步、云端备份等更多功能") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        EXPECT_FALSE(c.check());
        settle();
        ASSERT_NE(top(), nullptr);
        for (QWidget *shown : QApplication::topLevelWidgets()) {
            EXPECT_EQ(qobject_cast<QMessageBox *>(shown), nullptr);
        }
        EXPECT_EQ(textOf("dialogTitle"), QStringLiteral("需要登录"));
        EXPECT_EQ(textOf("dialogContent"), c.content);
        EXPECT_EQ(textOf("dialogSubContent"), c.subContent);
        closeBy(QStringLiteral("cancel"));
        EXPECT_EQ(top(), nullptr);
        EXPECT_EQ(navigator->currentPath(), QStringLiteral("/"));
    }
}

// "去登录" opens the sign-in page; the action given runs once when the sign-in follows, not when
// the page is left without signing in, and not when the asking view has gone.
TEST_F(LoginCheckDialogTest, ActionRunsAfterTheSignInItLedTo)
{
    int ran = 0;
    const auto ask = [this, &ran](QWidget *context) {
        EXPECT_FALSE(LoginCheckDialog::checkLoginForFocusHistory(context, [&ran] { ++ran; }));
        settle();
        closeBy(QStringLiteral("ok"));
        EXPECT_EQ(navigator->currentPath(), QStringLiteral("/loginPage"));
    };

    ask(window);
    navigator->pop();
    settle();
    signIn();
    drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(UserInfo {}));
    EXPECT_EQ(ran, 0);

    auto *asking = new QWidget(window);
    ask(asking);
    delete asking;
    signIn();
    settle();
    EXPECT_EQ(ran, 0);
    drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(UserInfo {}));
    navigator->pop();

    ask(window);
    signIn();
    settle();
    EXPECT_EQ(ran, 1);
    drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(UserInfo {}));
    signIn();
    settle();
    EXPECT_EQ(ran, 1);
}
