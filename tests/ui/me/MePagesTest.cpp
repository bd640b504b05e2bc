#include "../lists/SidePanelTestSupport.h"

#include "core/me/GlobalSetting.h"
#include "core/net/DioManager.h"
#include "core/shell/ThemeInfo.h"
#include "common/ImageFetchers.h"

#include "core/account/UserInfo.h"
#include "ui/account/AvatarView.h"
#include "ui/me/GlobalSettingPage.h"
#include "ui/me/HelpPage.h"
#include "ui/me/MePage.h"
#include "ui/me/NotificationPage.h"
#include "ui/me/ThemePage.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/ThemeController.h"
#include "ui/shell/TrayService.h"
#include "ui/toolkit/MyToggleSwitch.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/UrlUtil.h"

#include <QAction>
#include <QClipboard>
#include <QCoroSignal>
#include <QJsonDocument>
#include <QPushButton>
#include <QToolButton>

#include <deque>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Answers the notification page's two calls from a script and counts them.
class NotificationReplyDio : public DioManager
{
public:
    std::deque<RawReply> replies;
    QStringList paths;
    QList<QJsonObject> params;

    void ok(const QJsonObject &data = {})
    {
        QJsonObject e { { QStringLiteral("code"), 200 }, { QStringLiteral("msg"), QStringLiteral("ok") } };
        if (!data.isEmpty()) {
            e.insert(QStringLiteral("data"), data);
        }
        replies.push_back(RawReply { RawReply::Kind::Ok, 200, {}, QJsonDocument(e).toJson() });
    }
    void refused(const QString &msg)
    {
        const QJsonObject e { { QStringLiteral("code"), 500 }, { QStringLiteral("msg"), msg } };
        replies.push_back(RawReply { RawReply::Kind::Ok, 200, {}, QJsonDocument(e).toJson() });
    }

protected:
    QCoro::Task<RawReply> exchange(Exchange exchange) override
    {
        paths << exchange.path;
        params << exchange.params;
        RawReply next { RawReply::Kind::Failure, 0, QStringLiteral("no scripted reply"), {} };
        if (!replies.empty()) {
            next = replies.front();
            replies.pop_front();
        }
        co_return next;
    }
};

// A desktop's tray as the settings page asks about it.
class TrayOfTest : public TrayService
{
public:
    explicit TrayOfTest(bool available) : m_available(available) { TrayService::setInstance(this); }
    ~TrayOfTest() override { TrayService::setInstance(nullptr); }
    bool isAvailable() const override { return m_available; }
    void setIcon(const QIcon &) override {}
    void setMenu(const QList<TrayMenuItem> &) override {}
    void setToolTip(const QString &) override {}
    void popUpContextMenu() override {}

private:
    bool m_available;
};

// Holds every picture until `release`, then answers with `answer`.
struct HeldImageFetcher : ImageFetcher
{
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl) override
    {
        if (held) {
            co_await qCoro(&gate, &QAction::triggered);
        }
        co_return answer;
    }
    void release()
    {
        held = false;
        gate.trigger();
    }
    QAction gate;
    bool held = true;
    std::optional<QByteArray> answer;
};

class MePagesTest : public ListsFixture
{
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        DioManager::setInstance(&dio);
    }
    void TearDown() override
    {
        DioManager::setInstance(nullptr);
        ListsFixture::TearDown();
    }
    template <typename Page> Page *show()
    {
        auto *page = new Page(window);
        page->setGeometry(0, 0, 900, 700);
        page->show();
        settle();
        return page;
    }
    void pickSheetItem(int index)
    {
        ASSERT_NE(top(), nullptr);
        click(top()->findChild<QWidget *>(QStringLiteral("sheetItem%1").arg(index)));
        SpUtil::flush();
    }
    QString labelText(QWidget *root, const QString &name)
    {
        auto *label = root->findChild<QLabel *>(name);
        return label ? label->text() : QString();
    }
    GlobalSetting settings() { return globalProviderContainer().read(globalSettingProvider).value(); }

    NotificationReplyDio dio;
};

} // namespace

// The side rail's avatar: the person on the container colour while signed out, and only then.
// Signed in, the button is see-through and shows the user's picture alone: a spinner in its
// middle while it loads, then the picture, whose transparent parts show the rail; an error mark
// where it cannot be had, and where there is no address at all.
TEST_F(MePagesTest, RailAvatarShowsLoadingThenPictureOrError)
{
    auto fetcher = std::make_shared<HeldImageFetcher>();
    ImageUtil::setFetcher(fetcher);
    auto *index = new IndexPage(window);
    index->setGeometry(window->rect());
    index->show();
    index->raise();
    settle();
    auto *button = index->findChild<QToolButton *>(QStringLiteral("avatar"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    auto *view = button->findChild<AvatarView *>(QStringLiteral("userAvatarPicture"));
    ASSERT_NE(view, nullptr);
    auto *spinner = view->findChild<QWidget *>(QStringLiteral("userAvatarLoading"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(button->icon().isNull());

    UserInfo user;
    user.userId = 7;
    user.avatar = QStringLiteral("https://pictures.example.com/a.png");
    user.token = SecretText(QStringLiteral("tok"));
    signIn(7);
    drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(user));
    settle();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->state(), AvatarView::State::loading);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->mapTo(button, spinner->rect().center()), button->rect().center());
    EXPECT_TRUE(button->icon().isNull()) << "the person shows under the spinner";

    // A picture with nothing opaque in it: inside its outline the button shows the rail alone.
    fetcher->answer = pictureBytes(Qt::transparent);
    fetcher->release();
    settle();
    EXPECT_EQ(view->state(), AvatarView::State::shown);
    EXPECT_FALSE(spinner->isVisible());
    const QImage shot = index->sideRail()->grab(button->geometry()).toImage();
    const QColor rail = index->sideRail()->palette().color(QPalette::Window);
    int other = 0;
    for (int y = 4; y < shot.height() - 4; ++y) {
        for (int x = 4; x < shot.width() - 4; ++x) {
            other += shot.pixelColor(x, y).rgb() != rail.rgb();
        }
    }
    EXPECT_EQ(other, 0) << "pixels of something other than the rail show through the picture";

    for (const QString &avatar : { QStringLiteral("https://pictures.example.com/b.png"), QString() }) {
        fetcher->answer.reset();
        user.avatar = avatar;
        drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(user));
        settle();
        EXPECT_EQ(view->state(), AvatarView::State::failed) << avatar.toStdString();
        EXPECT_TRUE(view->isVisible());
        EXPECT_FALSE(spinner->isVisible());
        EXPECT_TRUE(button->icon().isNull());
    }

    drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(UserInfo {}));
    settle();
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(button->icon().isNull());
    ImageUtil::setFetcher(nullptr);
}

// The me page's header picture: the person on the container colour for a guest; for a user, the
// rail's see-through box with a spinner in its middle while the picture loads, then the picture
// filling the outlined 56 box, or an error mark where it cannot be had.
TEST_F(MePagesTest, MePageAvatarShowsLoadingThenPictureOrError)
{
    auto fetcher = std::make_shared<HeldImageFetcher>();
    ImageUtil::setFetcher(fetcher);
    auto *page = show<MePage>();
    const auto box = [page] { return page->findChild<QWidget *>(QStringLiteral("meAvatar")); };
    const auto picture = [page] { return page->findChild<AvatarView *>(QStringLiteral("meAvatarPicture")); };
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->size(), QSize(56, 56));
    EXPECT_EQ(picture(), nullptr);

    UserInfo user;
    user.userId = 7;
    user.avatar = QStringLiteral("https://pictures.example.com/a.png");
    user.token = SecretText(QStringLiteral("tok"));
    signIn(7);
    drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(user));
    settle();
    ASSERT_NE(picture(), nullptr);
    EXPECT_EQ(picture()->parentWidget(), box());
    EXPECT_EQ(picture()->geometry(), box()->rect().adjusted(1, 1, -1, -1));
    EXPECT_EQ(picture()->state(), AvatarView::State::loading);
    auto *spinner = picture()->findChild<QWidget *>(QStringLiteral("userAvatarLoading"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->mapTo(box(), spinner->rect().center()), box()->rect().center());

    fetcher->answer = pictureBytes();
    fetcher->release();
    settle();
    EXPECT_EQ(picture()->state(), AvatarView::State::shown);
    EXPECT_FALSE(spinner->isVisible());

    fetcher->answer.reset();
    user.avatar = QStringLiteral("https://pictures.example.com/b.png");
    drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(user));
    settle();
    ASSERT_NE(picture(), nullptr);
    EXPECT_EQ(picture()->state(), AvatarView::State::failed);
    EXPECT_FALSE(picture()->findChild<QWidget *>(QStringLiteral("userAvatarLoading"))->isVisible());

    drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(UserInfo {}));
    settle();
    EXPECT_EQ(picture(), nullptr);
    ImageUtil::setFetcher(nullptr);
}

// The help page's mail card is one tap target: a click on its note opens the feedback mail, as a
// click on its address line does.
TEST_F(MePagesTest, HelpMailCardIsTappableAsAWhole)
{
    qputenv("TARNWICK_SUPPORT_EMAIL", "help@example.com");
    QList<QUrl> opened;
    UrlUtil::setOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    auto *page = show<HelpPage>();
    auto *card = page->findChild<QWidget *>(QStringLiteral("helpMailCard"));
    ASSERT_NE(card, nullptr);
    for (const QPoint at : { QPoint(card->width() / 2, card->height() - 12), QPoint(card->width() / 2, 24) }) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, card->mapTo(window, at));
        settle();
    }
    ASSERT_EQ(opened.size(), 2);
    for (const QUrl &url : opened) {
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(url.path(), QStringLiteral("help@example.com"));
    }
    UrlUtil::setOpener({});
    qunsetenv("TARNWICK_SUPPORT_EMAIL");
}

// Each choice row stores the position of the picked entry and then shows its label; "取消"
// changes nothing; each switch row turns its value over.
TEST_F(MePagesTest, GlobalSettingRowsStoreWhatIsPicked)
{
    TrayOfTest tray(true);
    auto *page = show<GlobalSettingPage>();
    const struct
    {
        const char *row;
        int entry;
        const char *key;
        qint64 stored;
        const char *shown;
    } cases[] = {
        { "标题最大显示行数", 0, "todo_todo_title_max_line", 0, "全部显示" },
        { "标题最大显示行数", 3, "todo_todo_title_max_line", 3, "3" },
        { "详情描述最大显示行数", 1, "todo_todo_content_max_line", 1, "1" },
        { "桌面 Toast 显示位置", 3, "setting_global_toast_position", 3, "右下角" },
        { "开机自启动时显示方式", 0, "setting_desktop_autostart_show_mode_20260108", 0, "显示主窗口" },
        { "点击关闭按钮（X）时", 0, "setting_desktop_close_button_behavior_20260108", 0, "退出应用" },
        { "点击关闭按钮（X）时", 1, "setting_desktop_close_button_behavior_20260108", 1,
            "最小化到托盘（后台运行）" },
        { "字体", 1, "setting_font_family", 1, "霞鹜文楷" },
        { "字号", 5, "todo_font_size", 5, "巨无霸" },
    };
    for (const auto &c : cases) {
        const QString row = QString::fromUtf8(c.row);
        page->tapRow(row);
        settle();
        pickSheetItem(c.entry);
        EXPECT_EQ(page->valueOf(row), QString::fromUtf8(c.shown)) << c.row << c.entry;
        EXPECT_EQ(SpUtil::getInt(QString::fromLatin1(c.key), -1), c.stored) << c.row << c.entry;
    }
    // "取消" changes nothing.
    const GlobalSetting before = settings();
    page->tapRow(QStringLiteral("桌面 Toast 显示位置"));
    settle();
    ASSERT_NE(top(), nullptr);
    click(top()->findChild<QWidget *>(QStringLiteral("sheetCancel")));
    SpUtil::flush();
    EXPECT_TRUE(settings() == before);
    EXPECT_EQ(top(), nullptr);

    for (const char *row : { "完成待办时显示撤销按钮", "是否显示详情描述", "完成任务播放提示音",
             "完成任务震动", "显示“三只Trob”页面", "显示“专注”页面" }) {
        const QString label = QString::fromUtf8(row);
        const QString was = page->valueOf(label);
        page->tapRow(label);
        EXPECT_NE(page->valueOf(label), was) << row;
    }
    EXPECT_FALSE(settings().showRestore);
    EXPECT_FALSE(settings().openTomato);
    EXPECT_FALSE(SpUtil::getBool(GlobalSetting::kOpenTomato, true));
    // A stored corner outside the four shows as top-right.
    EXPECT_EQ(GlobalSettingPage::toastPositionLabel(7), QStringLiteral("右上角"));
}

// On a desktop without a system tray the close button quits and a start at login opens minimised
// whatever is stored, so the two rows say that instead of promising the tray; the choice is kept
// for a desktop that has one.
TEST_F(MePagesTest, TrayRowsSayWhatHappensWithoutATray)
{
    TrayOfTest tray(false);
    auto *page = show<GlobalSettingPage>();
    const struct
    {
        const char *row;
        const char *key;
        const char *shown;
    } cases[] = {
        { "点击关闭按钮（X）时", "setting_desktop_close_button_behavior_20260108", "退出应用（此桌面没有系统托盘）" },
        { "开机自启动时显示方式", "setting_desktop_autostart_show_mode_20260108", "最小化启动（此桌面没有系统托盘）" },
    };
    for (const auto &c : cases) {
        const QString row = QString::fromUtf8(c.row);
        page->tapRow(row);
        settle();
        pickSheetItem(1);
        EXPECT_EQ(page->valueOf(row), QString::fromUtf8(c.shown)) << c.row;
        EXPECT_EQ(SpUtil::getInt(QString::fromLatin1(c.key), -1), 1) << c.row;
    }
    page->tapRow(QStringLiteral("点击关闭按钮（X）时"));
    settle();
    pickSheetItem(0);
    EXPECT_EQ(page->valueOf(QStringLiteral("点击关闭按钮（X）时")), QStringLiteral("退出应用"));
}

// A font or size choice reaches the whole application at once: its font family and text scale.
TEST_F(MePagesTest, FontChoicesApplyToTheWholeWindowAtOnce)
{
    ThemeController::instance().attach();
    auto &n = globalProviderContainer().read(globalSettingProvider);
    n.saveFontSize(5);
    EXPECT_DOUBLE_EQ(ThemeController::instance().textScale(), 1.3);
    const int large = QApplication::font().pixelSize();
    n.saveFontSize(0);
    EXPECT_DOUBLE_EQ(ThemeController::instance().textScale(), 0.8);
    EXPECT_LT(QApplication::font().pixelSize(), large);
    n.saveFontFamily(1);
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("XiaWuWenKai"));
    n.saveFontFamily(0);
    n.saveFontSize(2);
}

// The header of a guest, and of a signed-in seed user who donated; a server note shows only with
// its colour; the notification row asks a guest to sign in and opens nothing else.
TEST_F(MePagesTest, MePageHeaderAndGuestRows)
{
    auto *page = show<MePage>();
    EXPECT_EQ(labelText(page, "meHeaderTitle"), QStringLiteral("游客模式"));
    EXPECT_EQ(labelText(page, "meHeaderSubtitle"), QStringLiteral("点击登录享受完整功能"));
    EXPECT_NE(page->findChild<QLabel *>(QStringLiteral("meLoginChip")), nullptr);

    const int depth = nav->depth();
    ASSERT_TRUE(page->tapRowLabelled(QStringLiteral("通知提醒设置")));
    settle();
    EXPECT_EQ(topTitle(), QStringLiteral("需要登录"));
    EXPECT_TRUE(topShows(QStringLiteral("通知提醒需要登录后才能使用")));
    EXPECT_EQ(nav->depth(), depth);
    EXPECT_EQ(window->findChild<NotificationPage *>(), nullptr);
    pressEscape();
    settle();

    UserInfo user;
    user.userId = 123;
    user.username = QStringLiteral("小林");
    user.isSeedUser = true;
    user.isDonateUser = true;
    user.extraMsg = QStringLiteral("会员");
    user.token = SecretText(QStringLiteral("tok"));
    EXPECT_EQ(MePage::headerSubtitle(user, true), QStringLiteral("ID: 123  🌱  🏵"));
    EXPECT_EQ(MePage::headerTitle(user), QStringLiteral("小林"));
    EXPECT_EQ(MePage::headerSubtitle(user, false), QStringLiteral("点击登录享受完整功能"));

    signIn(123);
    drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(user));
    settle();
    EXPECT_EQ(labelText(page, "meHeaderSubtitle"), QStringLiteral("ID: 123  🌱  🏵"));
    // No colour: no note.
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("meExtraMsg")), nullptr);
    user.extraMsgColor = QStringLiteral("ffE53935");
    user.extraMsg = QStringLiteral("<b>会员</b>");
    drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(user));
    settle();
    auto *note = page->findChild<QLabel *>(QStringLiteral("meExtraMsg"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    EXPECT_EQ(note->text(), QStringLiteral("<b>会员</b>"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("meLoginChip")), nullptr);
}

// The theme page switches the mode and the colour theme of the whole application while it stays
// open; the toggle and the check mark follow.
TEST_F(MePagesTest, ThemePageSwitchesModeAndColourLive)
{
    ThemeController::instance().attach();
    auto *page = show<ThemePage>();
    drive(globalProviderContainer().read(themeInfoProvider).setThemeMode(1));
    settle();
    EXPECT_FALSE(ThemeController::instance().current().dark());
    page->chooseMode(2);
    settle();
    EXPECT_TRUE(ThemeController::instance().current().dark());
    EXPECT_EQ(page->modeToggle()->current().toInt(), 2);
    EXPECT_EQ(SpUtil::getInt(ThemeInfoNotifier::kModeKey, -1), 2);
    for (int index : { 5, 13, 13, 0 }) {
        page->chooseTheme(index);
        settle();
        EXPECT_EQ(page->checkedTheme(), index);
        EXPECT_EQ(SpUtil::getInt(ThemeInfoNotifier::kIndexKey, -1), index);
        EXPECT_EQ(ThemeController::instance().current().scheme.primary,
            ThemeInfoNotifier::buildThemeData(ThemeInfo { 2, index }, true).scheme.primary);
    }
    page->chooseMode(1);
    settle();
    EXPECT_FALSE(ThemeController::instance().current().dark());
}

// The bind code is asked for once on opening and shows in its step; copying puts it on the
// clipboard with its message; every test press sends one request; a refusal shows the server's
// message.
TEST_F(MePagesTest, NotificationPageBindCodeAndTestMessage)
{
    dio.ok({ { QStringLiteral("userBindId"), QStringLiteral("BIND-42") } });
    auto *page = show<NotificationPage>();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->bindCode().isEmpty(); }, 10000));
    EXPECT_EQ(dio.paths, QStringList { QStringLiteral("/console/getBindCode") });
    EXPECT_EQ(page->bindStepTitle(), QStringLiteral("向公众号发送绑定码：BIND-42"));
    page->copyBindCode();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("BIND-42"));
    EXPECT_EQ(toasts.last().second, QStringLiteral("已复制“BIND-42”到剪切板"));

    dio.ok();
    dio.ok();
    dio.refused(QStringLiteral("发送太频繁"));
    for (int i = 0; i < 3; ++i) {
        drive(page->sendTestMessage());
    }
    EXPECT_EQ(dio.paths.count(QStringLiteral("/console/sendTestMsg")), 3);
    EXPECT_EQ(dio.params.last().value(QStringLiteral("isDebug")).toBool(true), false);
    EXPECT_EQ(toasts.at(toasts.size() - 2).second, QStringLiteral("发送成功"));
    EXPECT_EQ(toasts.last().second, QStringLiteral("发送太频繁"));

    // Steps: only the current one shows its content.
    EXPECT_EQ(page->wechatStep(), 1);
    page->setWechatStep(2);
    EXPECT_EQ(page->wechatStep(), 2);
}

// The pages of a signed-in account (账号信息, the members of a shared list, 通知提醒设置) close
// once nobody is signed in, whatever ended the sign-in; the page they were opened over stays.
TEST_F(MePagesTest, AccountPagesCloseWhenSignedOut)
{
    const auto shownPage = [this](const QString &name) -> QWidget * {
        for (QWidget *w : window->findChildren<QWidget *>(name)) {
            if (w->isVisible()) {
                return w;
            }
        }
        return nullptr;
    };
    const struct
    {
        const char *route;
        QMap<QString, QString> params;
        const char *page;
    } cases[] = {
        { "userinfopage", {}, "UserInfoPage" },
        { "notificationpage", {}, "NotificationPage" },
        { "sharedCategoryManagePage",
            { { QStringLiteral("rootCategoryId"), QStringLiteral("root") }, { QStringLiteral("ownerId"), QStringLiteral("1") } },
            "SharedCategoryManagePage" },
    };
    QWidget *below = nav->currentPage();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route);
        signIn(123);
        PageUtil::openPage(nav, QString::fromLatin1(c.route), c.params);
        settle();
        ASSERT_NE(shownPage(QString::fromLatin1(c.page)), nullptr);
        drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(UserInfo {}));
        settle();
        EXPECT_EQ(shownPage(QString::fromLatin1(c.page)), nullptr);
        EXPECT_EQ(nav->currentPage(), below);
        EXPECT_TRUE(below->isVisible());
    }
}
