#include "../cpp/ServerTestSupport.h"

#include "common/PixelContrast.h"

#include "core/account/UserInfo.h"
#include "core/base/FakeClock.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/ResultSet.h"
#include "core/me/WelcomeState.h"
#include "core/shell/ThemeInfo.h"
#include "ui/account/LoginPage.h"
#include "ui/account/LoginPromotionPicture.h"
#include "ui/account/QrCodeView.h"
#include "ui/account/RightLoginPage.h"
#include "ui/account/SignOutConfirm.h"
#include "ui/account/WelcomeTextWidget.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// A signed-out profile with its own database, a window of the given width holding the login
// page, the fake clock for the waits between requests, and the test acting as the phone.
class LoginPageServerTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        signIn(-1, QString());
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        ToastUtil::setLoadingSink([this](const std::optional<QString> &status) { overlay = status; });
    }
    void TearDown() override
    {
        delete window.data();
        QCoreApplication::processEvents();
        ToastUtil::setLoadingSink({});
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ServerTest::TearDown();
    }

    LoginPage *open(int width = 1280)
    {
        window = new QWidget;
        window->resize(width, 800);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new LoginPage(window);
        layout->addWidget(page);
        window->show();
        return page;
    }
    RightLoginPage *panel() { return page->panel(); }
    // The text over the QR code; empty when the code shows bare.
    QString overlayText() const
    {
        QrCodeView *qr = page->findChild<QrCodeView *>();
        for (QWidget *layer : qr->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!layer->isVisibleTo(qr)) {
                return QString();
            }
            for (QLabel *label : layer->findChildren<QLabel *>()) {
                if (!label->text().isEmpty() && label->isVisibleTo(layer)) {
                    return label->text();
                }
            }
        }
        return QString();
    }
    // Lets replies arrive and the waits between requests pass on the fake clock.
    bool until(const std::function<bool()> &done)
    {
        return untilOnClock(clock.clock, RightLoginPage::kPollIntervalMs, done);
    }
    QString latestTempToken(const QString &not_ = {})
    {
        return control("/__test/qr/latest", { { "not", not_ } }).value("tempToken").toString();
    }
    qint64 phoneUser(const QString &avatar = {})
    {
        const qint64 id = uniqueUserId();
        control("/__test/account",
            { { "userId", id }, { "token", QStringLiteral("phone-%1").arg(id) }, { "username", "扫码用户" },
                { "avatar", avatar } });
        return id;
    }
    bool phone(const QString &action, const QString &tempToken, qint64 userId)
    {
        return control(
            QStringLiteral("/__test/qr/") + action, { { "tempToken", tempToken }, { "userId", userId } })
            .value("ok")
            .toBool();
    }
    static qint64 scalar(const QString &sql, const QList<FieldValue> &args = {})
    {
        const ResultSet rows = drive(drive(DBHelper::getDB())->rawQuery(sql, args));
        return rows.isEmpty() ? 0 : rows.at(0, 0).integer();
    }
    static void exec(const QString &sql, const QList<FieldValue> &args = {})
    {
        drive(drive(DBHelper::getDB())->execute(sql, args));
    }
    UserInfo user() { return globalProviderContainer().read(userInfoProvider).value(); }
    QStringList toastsOf(ToastType type) const
    {
        QStringList texts;
        for (const auto &[t, text] : toasts) {
            if (t == type) {
                texts << text;
            }
        }
        return texts;
    }
    // The visible button of a dialog with that text, once there is one.
    QAbstractButton *button(const QString &text)
    {
        QAbstractButton *found = nullptr;
        processEventsUntil(
            [&] {
                for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
                    if (b->text() == text && b->isVisible()) {
                        found = b;
                    }
                }
                return found != nullptr;
            },
            kReplyWaitMs);
        return found;
    }
    // The last code the simulated phone received.
    QString lastCode(const QString &number)
    {
        const QJsonArray codes = control("/__test/sms/inbox", { { "phone", number }, { "atLeast", 1 } })
                                     .value("codes")
                                     .toArray();
        return codes.isEmpty() ? QString() : codes.last().toString();
    }
    template <typename W> W *child(const char *name) { return page->findChild<W *>(QLatin1String(name)); }

    ScopedFakeClock clock { QDateTime(QDate(2025, 3, 7), QTime(10, 0)) };
    QPointer<QWidget> window;
    QPointer<LoginPage> page;
    std::optional<QString> overlay;
};

QString uniquePhone()
{
    return QStringLiteral("15") + QString::number(QRandomGenerator::global()->bounded(100000000, 999999999));
}
} // namespace

// A phone signs the desktop in by QR code: the card shows "正在刷新..." until the code arrives,
// then the bare code; the scan shows "请在移动端确认登录"; the confirmation signs in that user,
// marks the welcome pages, hands over the guest's rows and takes the overlay away.
TEST_F(LoginPageServerTest, QrSignInByAPhone)
{
    exec(QStringLiteral("INSERT INTO Todo (todoIndexId, userId, syncState) VALUES ('guest-task', -1, 0)"));
    open();
    EXPECT_EQ(panel()->qrState(), 4);
    EXPECT_EQ(overlayText(), QStringLiteral("正在刷新..."));
    const QString tempToken = latestTempToken();
    ASSERT_TRUE(until([&] { return panel()->tempToken() == tempToken; }));
    EXPECT_EQ(
        page->findChild<QrCodeView *>()->text(), QStringLiteral("请使用Tarnwick客户端扫码-") + tempToken);
    EXPECT_FALSE(page->findChild<QrCodeView *>()->modules().isEmpty());
    EXPECT_EQ(overlayText(), QString());

    const qint64 phoneUserId = phoneUser();
    ASSERT_TRUE(phone("scan", tempToken, phoneUserId));
    ASSERT_TRUE(until([&] { return panel()->qrState() == 1; }));
    EXPECT_EQ(overlayText(), QStringLiteral("请在移动端确认登录"));
    // The code page and back keep the card as it was.
    panel()->setPageIndex(1);
    panel()->setPageIndex(0);
    EXPECT_EQ(overlayText(), QStringLiteral("请在移动端确认登录"));

    ASSERT_TRUE(phone("confirm", tempToken, phoneUserId));
    ASSERT_TRUE(until([&] { return user().isLogin(); }));
    EXPECT_EQ(user().userId, phoneUserId);
    EXPECT_EQ(user().username, QStringLiteral("扫码用户"));
    ASSERT_TRUE(until(
        [&] { return scalar("SELECT userId FROM Todo WHERE todoIndexId = 'guest-task'") == phoneUserId; }));
    const WelcomeState welcome = globalProviderContainer().read(welcomeStateProvider).value();
    EXPECT_TRUE(welcome.page(7) && welcome.page(8));
    EXPECT_TRUE(toastsOf(ToastType::success).contains(QStringLiteral("登录成功")));
    EXPECT_FALSE(overlay.has_value());
}

// An expired code stops the requests and offers a refresh; a tap brings a new code.
TEST_F(LoginPageServerTest, AnExpiredCodeIsRefreshedByATap)
{
    open();
    const QString first = latestTempToken();
    ASSERT_TRUE(until([&] { return panel()->tempToken() == first; }));
    control("/__test/qr/expire", { { "tempToken", first } });
    ASSERT_TRUE(until([&] { return panel()->qrState() == 3; }));
    EXPECT_EQ(overlayText(), QStringLiteral("已过期，点我刷新"));
    const int asked = arrivals("/account/getScanState");
    clock->advance(5000);
    processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(arrivals("/account/getScanState"), asked) << "no request after an expired state";

    QrCodeView *qr = page->findChild<QrCodeView *>();
    QWidget *tapTarget = qr->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).first();
    QTest::mouseClick(tapTarget, Qt::LeftButton, {}, tapTarget->rect().center());
    EXPECT_EQ(overlayText(), QStringLiteral("正在刷新..."));
    const QString second = latestTempToken(first);
    ASSERT_TRUE(until([&] { return panel()->tempToken() == second && panel()->qrState() == 0; }));
}

// A new code is nobody's yet: the phone that scanned the previous one is not taken for its scanner.
TEST_F(LoginPageServerTest, ARefreshedCodeForgetsThePreviousScanner)
{
    open();
    const QString first = latestTempToken();
    ASSERT_TRUE(until([&] { return panel()->tempToken() == first; }));
    const qint64 phoneUserId = phoneUser();
    ASSERT_TRUE(phone("scan", first, phoneUserId));
    ASSERT_TRUE(until([&] { return panel()->qrState() == 1; }));
    EXPECT_EQ(panel()->scanUserId(), phoneUserId);
    control("/__test/qr/expire", { { "tempToken", first } });
    ASSERT_TRUE(until([&] { return panel()->qrState() == 3; }));
    QrCodeView *qr = page->findChild<QrCodeView *>();
    QWidget *tapTarget = qr->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).first();
    QTest::mouseClick(tapTarget, Qt::LeftButton, {}, tapTarget->rect().center());
    const QString second = latestTempToken(first);
    ASSERT_TRUE(until([&] { return panel()->tempToken() == second && panel()->qrState() == 0; }));
    EXPECT_EQ(panel()->scanUserId(), -1);
}

// A failing scan-state request shows the error and the next one waits, longer after each
// failure, instead of asking again at once.
TEST_F(LoginPageServerTest, ScanStateFailuresBackOff)
{
    fault("/account/getScanState", "envelope", 2, { { "code", 500 }, { "msg", "服务繁忙" } });
    open();
    ASSERT_TRUE(processEventsUntil(
        [&] { return arrivals("/account/getScanState") >= 1 && !toasts.isEmpty(); }, kReplyWaitMs));
    EXPECT_EQ(toastsOf(ToastType::error).value(0), QStringLiteral("error code = 500, massage = 服务繁忙"));
    clock->advance(RightLoginPage::kPollIntervalMs);
    processEventsUntil([] { return false; }, 300);
    EXPECT_EQ(arrivals("/account/getScanState"), 1) << "the first retry waits two intervals";
    clock->advance(RightLoginPage::kPollIntervalMs);
    EXPECT_EQ(arrivals("/account/getScanState", 2), 2);
}

// Closing the page ends the requests; a sign-in confirmed before the page closed still signs the
// user in when its reply comes later, and the loading indicator goes away.
TEST_F(LoginPageServerTest, ALateConfirmedSignInStillSignsIn)
{
    open();
    const QString tempToken = latestTempToken();
    ASSERT_TRUE(until([&] { return panel()->tempToken() == tempToken; }));
    const qint64 phoneUserId = phoneUser();
    fault("/account/tempTokenLogin", "hold", 1);
    ASSERT_TRUE(phone("scan", tempToken, phoneUserId));
    ASSERT_TRUE(phone("confirm", tempToken, phoneUserId));
    ASSERT_TRUE(until([&] { return held("/account/tempTokenLogin") >= 1; }));
    EXPECT_EQ(overlay, std::optional<QString>(QStringLiteral("正在登录...")));
    const int asked = arrivals("/account/getScanState");
    delete window.data();
    release("/account/tempTokenLogin");
    ASSERT_TRUE(until([&] { return user().isLogin(); }));
    EXPECT_EQ(user().userId, phoneUserId);
    EXPECT_FALSE(overlay.has_value());
    clock->advance(5000);
    processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(arrivals("/account/getScanState"), asked);
}

// Text-message sign-in of a new number: the code is sent and counted down, the server's 20117
// opens the registration dialog, and "注册" registers with the same number and code, shows
// "注册成功" and leaves the welcome pages unmarked.
TEST_F(LoginPageServerTest, TextMessageRegistration)
{
    open();
    panel()->setPageIndex(1);
    const QString number = uniquePhone();
    child<QLineEdit>("phone")->setText(number);
    child<QPushButton>("getCode")->click();
    ASSERT_TRUE(processEventsUntil([&] { return panel()->countdown() == 60; }, kReplyWaitMs));
    EXPECT_TRUE(toastsOf(ToastType::success).contains(QStringLiteral("验证码已发送")));
    clock->advance(1000);
    EXPECT_EQ(child<QPushButton>("getCode")->text(), QStringLiteral("59s"));
    child<QPushButton>("getCode")->click();
    EXPECT_EQ(toastsOf(ToastType::info).value(0), QStringLiteral("59s后再试"));

    const QString code = lastCode(number);
    child<QLineEdit>("code")->setText(code);
    child<QPushButton>("codeLogin")->click();
    QAbstractButton *registerButton = button(QStringLiteral("注册"));
    ASSERT_NE(registerButton, nullptr);
    EXPECT_FALSE(overlay.has_value());
    registerButton->click();
    ASSERT_TRUE(until([&] { return user().isLogin(); }));
    EXPECT_TRUE(toastsOf(ToastType::success).contains(QStringLiteral("注册成功")));
    const WelcomeState welcome = globalProviderContainer().read(welcomeStateProvider).value();
    EXPECT_FALSE(welcome.page(7) || welcome.page(8));
    // The first sync's requests end before the minute passes: it would be their time-out too.
    ASSERT_TRUE(processEventsUntil([] { return !requestOut(); }, kReplyWaitMs));
    clock->advance(59000);
    if (page) {
        EXPECT_EQ(child<QPushButton>("getCode")->text(), QStringLiteral("获取验证码"));
    }
}

// Wrong input is answered before any request; a known number signs in with "登录成功".
TEST_F(LoginPageServerTest, TextMessageChecksAndSignIn)
{
    open();
    panel()->setPageIndex(1);
    child<QLineEdit>("phone")->setText(QStringLiteral("1380000000"));
    child<QPushButton>("getCode")->click();
    child<QPushButton>("codeLogin")->click();
    EXPECT_EQ(toastsOf(ToastType::warning),
        (QStringList { QStringLiteral("请输入正确的11位手机号"), QStringLiteral("验证码不能为空") }));
    EXPECT_EQ(arrivals("/account/getVerifyCode"), 0);

    const QString number = uniquePhone();
    const qint64 owner = uniqueUserId();
    control("/__test/account", { { "userId", owner }, { "phone", number } });
    child<QLineEdit>("phone")->setText(number);
    child<QPushButton>("getCode")->click();
    const QString code = lastCode(number);
    child<QLineEdit>("code")->setText(code);
    child<QPushButton>("codeLogin")->click();
    ASSERT_TRUE(until([&] { return user().isLogin(); }));
    EXPECT_EQ(user().userId, owner);
    EXPECT_TRUE(toastsOf(ToastType::success).contains(QStringLiteral("登录成功")));
}

// Without a configured server the page says so and asks nothing.
TEST_F(LoginPageServerTest, NoServerOffersOnlyGuestUse)
{
    ApiConfig config;
    config.problem = QStringLiteral("no server");
    ApiConfig::setCurrent(config);
    open();
    QLabel *note = child<QLabel>("notConfigured");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("未配置服务器，只能以访客身份离线使用"));
    EXPECT_EQ(page->findChild<QrCodeView *>(), nullptr);
    EXPECT_EQ(page->findChild<QLineEdit *>(), nullptr);
}

// A window 1000 wide shows the picture and the panel; 900 wide the panel with the QR card.
TEST_F(LoginPageServerTest, WidthChoosesTheLayout)
{
    open(1000);
    EXPECT_TRUE(page->leftPage()->isVisible());
    window->resize(900, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->leftPage()->isVisible());
    EXPECT_TRUE(page->findChild<QrCodeView *>()->isVisible());
}

// A window narrower than 768 shows no QR card and asks no code for it, but says where the code
// went; widening the window brings the card back with a fresh code.
TEST_F(LoginPageServerTest, ASmallWindowSaysWhereTheCodeWent)
{
    open(700);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->findChild<QrCodeView *>()->isVisible());
    QLabel *note = child<QLabel>("narrowNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("二维码")));
    EXPECT_TRUE(child<QPushButton>("otherWay")->isVisible());
    processEventsUntil([] { return false; }, 300);
    EXPECT_EQ(arrivals("/account/pcGetTempToken"), 0);

    window->resize(1000, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->findChild<QrCodeView *>()->isVisible());
    EXPECT_FALSE(note->isVisible());
    const QString tempToken = latestTempToken();
    ASSERT_TRUE(until([&] { return panel()->tempToken() == tempToken && panel()->qrState() == 0; }));
}

// A small window has no QR card: a portrait one shows the promotional picture in its place, a
// square of at most 420; a landscape one shows none; a tiny one (both sides under 500) drops the
// title bar and the greeting above the panel and has the greeting in that place instead.
TEST_F(LoginPageServerTest, SmallWindowsFillTheCardsPlace)
{
    const struct
    {
        QSize size;
        bool picture;
        bool tiny;
    } cases[] = {
        { QSize(700, 800), true, false },
        { QSize(740, 520), false, false },
        { QSize(480, 480), false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        // Laid out by hand: a window with a layout would not get smaller than the page's
        // layout before it turns tiny.
        window = new QWidget;
        window->resize(c.size);
        page = new LoginPage(window);
        page->setGeometry(window->rect());
        window->show();
        QCoreApplication::processEvents();
        auto *picture = page->findChild<LoginPromotionPicture *>(QStringLiteral("loginPromotionSquare"));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->isVisible(), c.picture);
        if (c.picture) {
            const QRectF square = picture->cardRect();
            EXPECT_EQ(square.width(), square.height());
            EXPECT_EQ(square.width(), LoginPromotionPicture::kMaxSquare);
        }
        QWidget *inPanel = child<QWidget>("tinyWelcome");
        ASSERT_NE(inPanel, nullptr);
        EXPECT_EQ(inPanel->isVisible(), c.tiny);
        for (auto *greeting : page->findChildren<WelcomeTextWidget *>()) {
            if (greeting != inPanel) {
                EXPECT_EQ(greeting->isVisible(), !c.tiny);
            }
        }
        EXPECT_EQ(child<QWidget>("skipLogin")->isVisible(), !c.tiny);
        EXPECT_FALSE(page->findChild<QrCodeView *>()->isVisible());
        EXPECT_TRUE(child<QPushButton>("otherWay")->isVisible());
        delete window.data();
        QCoreApplication::processEvents();
    }
}

// Under the last button of either page lies a gap of 32 and the window's bottom inset plus 16;
// a tiny window keeps only 8 of the 32.
TEST_F(LoginPageServerTest, BottomGapUnderThePanel)
{
    const struct
    {
        QSize size;
        int gap;
    } cases[] = {
        { QSize(1280, 800), 48 },
        { QSize(900, 800), 48 },
        { QSize(700, 800), 48 },
        { QSize(480, 480), 24 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        window = new QWidget;
        window->resize(c.size);
        page = new LoginPage(window);
        page->setGeometry(window->rect());
        window->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(LoginPage::bottomGap(c.gap == 24), c.gap);
        const auto gapUnder = [&](const char *name) {
            QWidget *button = child<QWidget>(name);
            return page->height() - button->mapTo(page, QPoint(0, button->height())).y();
        };
        EXPECT_EQ(gapUnder("otherWay"), c.gap);
        panel()->setPageIndex(1);
        QCoreApplication::processEvents();
        EXPECT_EQ(gapUnder("back"), c.gap);
        delete window.data();
        QCoreApplication::processEvents();
    }
}

// In the light and the dark theme the welcome line reads at 4.5:1 on the page, and while the
// first code loads the QR card already shows as the card it will be (white, outlined on the
// page) with its status readable on it.
TEST_F(LoginPageServerTest, WelcomeLineAndLoadingCardReadInBothThemes)
{
    fault("/account/pcGetTempToken", "hold", 2);
    for (bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ToolkitTheme::setDataForTests(ThemeInfoNotifier::buildThemeData(ThemeInfo { dark ? 2 : 1, 0 }, dark));
        open();
        ASSERT_TRUE(processEventsUntil(
            [&] { return held("/account/pcGetTempToken") >= (dark ? 2 : 1); }, kReplyWaitMs));
        EXPECT_EQ(overlayText(), QStringLiteral("正在刷新..."));
        const QImage picture = page->grab().toImage();
        const QColor surface = ToolkitTheme::color(ToolkitTheme::scheme().surface);
        QLabel *line = child<QLabel>("welcomeLine");
        ASSERT_NE(line, nullptr);
        const QRect lineRect(line->mapTo(page, QPoint()), line->size());
        EXPECT_GE(glyphContrast(picture, lineRect, surface), 4.5);

        QrCodeView *qr = page->findChild<QrCodeView *>();
        const QRect card(qr->mapTo(page, QPoint()), qr->size());
        // The outline at the middle of the card's left edge sets it off from the page.
        EXPECT_GT(contrastRatio(picture.pixel(card.left(), card.center().y()), surface.rgb()), 1.2);
        EXPECT_EQ(QColor(picture.pixel(card.left() + 6, card.top() + 30)).lightness(), 255)
            << "the card's paper under the veil";
        for (QLabel *status : qr->findChildren<QLabel *>()) {
            if (status->text() == QStringLiteral("正在刷新...")) {
                const QRect statusRect(status->mapTo(page, QPoint()), status->size());
                EXPECT_GE(glyphContrast(picture, statusRect, QrCodeView::paper()), 4.5);
            }
        }
        delete window.data();
        QCoreApplication::processEvents();
    }
    ToolkitTheme::setDataForTests(std::nullopt);
    release("/account/pcGetTempToken", 2);
}

// Signing out by hand asks first, with the number of unsent changes and that they will be lost;
// "取消" keeps everything, "确定" signs out and empties the tables.
TEST_F(LoginPageServerTest, SignOutByHandConfirmsTheUnsentChanges)
{
    UserInfo signedIn;
    signedIn.userId = 77;
    signedIn.token = QStringLiteral("t77");
    drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(signedIn));
    exec(QStringLiteral(
        "INSERT INTO Todo (todoIndexId, userId, syncState) VALUES ('a', 77, 0), ('b', 77, -1), "
        "('c', 77, 2)"));
    window = new QWidget;
    window->resize(1280, 800);
    window->show();

    drive(SignOutConfirm::confirmAndLogout(window));
    QAbstractButton *cancel = button(QStringLiteral("取消"));
    ASSERT_NE(cancel, nullptr);
    bool mentionsCount = false;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        mentionsCount
            = mentionsCount || (label->isVisible() && label->text().contains(QStringLiteral("2 条")));
    }
    EXPECT_TRUE(mentionsCount);
    cancel->click();
    processEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(user().isLogin());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Todo"), 3);

    drive(SignOutConfirm::confirmAndLogout(window));
    QAbstractButton *ok = button(QStringLiteral("确定"));
    ASSERT_NE(ok, nullptr);
    ok->click();
    ASSERT_TRUE(processEventsUntil(
        [&] { return !user().isLogin() && scalar("SELECT COUNT(*) FROM Todo") == 0; }, kReplyWaitMs));
}
