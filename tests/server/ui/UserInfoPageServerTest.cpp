/*
 * Runs the account page against the test server: profile display, name, gender, phone and avatar
 * changes, sign-out and account deletion. A test opens the page as a dialog, works its rows and
 * buttons, then compares the page's labels, the fetched profile, the local user record and the
 * server's account. Requests can be failed or held at the server, which lets a test act while a
 * reply is outstanding. The recorded loading indicator tells when a request has begun and ended,
 * so it has to be seen to start before its absence means anything.
 */
#include "../cpp/ServerTestSupport.h"

#include "core/account/UserInfo.h"
#include "core/account/UserInfoPageData.h"
#include "core/base/FakeClock.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/ResultSet.h"
#include "core/model/Todo.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingMutationDao.h"
#include "ui/account/AvatarCropView.h"
#include "ui/account/AvatarView.h"
#include "ui/account/ImageEditPage.h"
#include "ui/account/UserInfoPage.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ModalHost.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// A user signed in on the test server with a profile there, their own database, a wide window,
// the fake clock for the sign-out's bounded wait, and the loading indicator recorded.
class UserInfoPageServerTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        DioManager::instance().setOptions({ .retryDelaysMs = {} });
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        SyncV2All::resetSchedulerForTests();
        // An empty status means the indicator was taken away. Only appearances are counted, so a
        // fetch that has already finished still leaves a trace.
        ToastUtil::setLoadingSink([this](const std::optional<QString> &status) {
            overlay = status;
            if (status) {
                ++overlaysShown;
            }
        });
        userId = uniqueUserId();
        number = uniquePhone();
        // The account gets its name and number before the sign-in, so the page's first fetch finds
        // them.
        control("/__test/account", { { "userId", userId }, { "username", "旧名字" }, { "phone", number } });
        signInAs(userId, QStringLiteral("旧名字"));
        window = new QWidget;
        window->resize(1280, 800);
        window->show();
    }
    void TearDown() override
    {
        // The picker is static and would otherwise carry over from the avatar test into the next
        // one.
        UserInfoPage::setImagePicker({});
        delete window.data();
        QCoreApplication::processEvents();
        SyncV2All::resetSchedulerForTests();
        // The sink captures this fixture, so it must be gone before the fixture is. It stays until
        // the window's last events have run, as those may still change the indicator.
        ToastUtil::setLoadingSink({});
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ServerTest::TearDown();
    }

    static QString uniquePhone()
    {
        // The upper bound is exclusive and the lower one has nine digits, so the result is always
        // 11 digits long, from 13100000000 to 13999999998. That passes the page's length check.
        return QStringLiteral("13")
            + QString::number(QRandomGenerator::global()->bounded(100000000, 999999999));
    }
    UserInfoNotifier &user() { return globalProviderContainer().read(userInfoProvider); }
    UserInfoPageData &data() { return globalProviderContainer().read(userInfoPageDataProvider); }
    // The page as a dialog over `under` (the window when none), once its first fetch is over.
    UserInfoPage *open(QWidget *under = nullptr)
    {
        // Taken before the page exists. The indicator is absent both before and after a fetch, so
        // waiting for settled() alone could succeed before the fetch began; the grown count shows
        // that it did begin.
        const int before = overlaysShown;
        page = new UserInfoPage;
        page->setFixedSize(900, 640);
        DialogUtil::showCustomDialog(under ? under : window.data(), page);
        EXPECT_TRUE(processEventsUntil([&] { return overlaysShown > before; })) << "no fetch started";
        EXPECT_TRUE(settled());
        return page;
    }
    // The loading indicator has gone and no request of this device is under way.
    bool settled(int timeoutMs = 5000)
    {
        // Looks at the recorded indicator and nothing else, and so succeeds at once if none has
        // been shown yet. A caller that needs a particular request to be over must first see that
        // it started.
        return processEventsUntil([this] { return !overlay.has_value(); }, timeoutMs);
    }
    QJsonObject account() { return control("/__test/account/state", { { "userId", userId } }); }
    QString value(const char *name) { return page->findChild<QLabel *>(QLatin1String(name))->text(); }
    bool faint(const char *name)
    {
        // A label that never had the property gives an invalid QVariant, which reads as false, so
        // such a value counts as not faint.
        return page->findChild<QLabel *>(QLatin1String(name))->property("placeholder").toBool();
    }
    void tapRow(const char *name)
    {
        QWidget *row = page->findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(row, nullptr) << name;
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    }
    // The named widget of the top layer, once it is shown there (and `accept` takes it).
    template <typename W> W *top(const char *name, const std::function<bool(W *)> &accept = {})
    {
        W *found = nullptr;
        // The result of the wait is not used. After 3 s the last widget looked at is returned,
        // even if it was hidden or not accepted, which is why callers compare the title again
        // after a null check.
        processEventsUntil(
            [&] {
                // Looked up anew on each turn, because one dialog can close and the next open
                // while this waits.
                ModalHost *host = ModalHost::of(window);
                ModalLayer *layer = host ? host->topLayer() : nullptr;
                found = layer && layer->isOpen() ? layer->findChild<W *>(QLatin1String(name)) : nullptr;
                return found && found->isVisible() && (!accept || accept(found));
            },
            3000);
        return found;
    }
    // Types `text` into the open text dialog and confirms it.
    void answerTextDialog(const QString &text)
    {
        auto *field = top<QLineEdit>("dialogTextField");
        ASSERT_NE(field, nullptr);
        // Replaces whatever the dialog was filled with, so the previous name or number does not
        // have to be cleared.
        field->setText(text);
        auto *ok = top<QAbstractButton>("dialogOk");
        ASSERT_NE(ok, nullptr);
        ok->click();
    }
    void confirmDialog(const QString &title, const QString &okText = QStringLiteral("确定"))
    {
        // Successive dialogs share the same object names. Waiting for the right title keeps the
        // click from landing on a dialog that is still closing.
        auto *heading = top<QLabel>("dialogTitle", [&](QLabel *l) { return l->text() == title; });
        ASSERT_NE(heading, nullptr) << title.toStdString();
        ASSERT_EQ(heading->text(), title);
        auto *ok = top<QAbstractButton>("dialogOk");
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), okText);
        ok->click();
    }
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
    static qint64 scalar(const QString &sql, const QList<FieldValue> &args = {})
    {
        const ResultSet rows = drive(drive(DBHelper::getDB())->rawQuery(sql, args));
        // Reads the first column of the first row; a query without rows gives 0, the same as a
        // count of nothing.
        return rows.isEmpty() ? 0 : rows.at(0, 0).integer();
    }
    // A task made here and never sent, with its upload intent.
    void newUnsentTask(const QString &id)
    {
        Todo todo { .todoIndexId = id,
            .title = QStringLiteral("买菜"),
            .syncState = 0,
            .syncTime = 1000,
            .version = 1,
            .userId = userId,
            .ownerId = userId };
        // Written through the DAO with syncState 0, which the sign-out test's query counts as
        // unsent. The upload intent is queued separately below, with no base revision because the
        // server has not seen the task.
        drive(CoreDataDao::instance().insert(todo, false));
        QJsonObject payload = todo.toJson().toJsonObject();
        payload.remove(QStringLiteral("assignedToUserId"));
        drive(SyncV2PendingMutationDao::instance().upsertOrMergeLatestPendingIntent(
            QStringLiteral("upsert"), std::nullopt, deviceId, id, QStringLiteral("todo"), payload, userId));
    }

    // Starts at the real present and is moved by hand, so the ten-second limit of the sign-out can
    // be passed without waiting for it.
    ScopedFakeClock clock { QDateTime::currentDateTime() };
    // Signs in here and on the server as `id`, named `name`.
    void signInAs(qint64 id, const QString &name)
    {
        // The server sign-in comes first because the token stored in the local record is read
        // after it. Used in mid-test, this also switches accounts without a sign-out.
        signInOnServer(id);
        UserInfo info;
        info.userId = id;
        info.username = name;
        info.token = token;
        drive(user().saveUserInfo(info));
    }
    qint64 userId = -1;
    QString number;
    QPointer<QWidget> window;
    // Becomes null when the page is destroyed, so a test can check that a refused action left it
    // open.
    QPointer<UserInfoPage> page;
    // Empty while no indicator is up; otherwise the text it shows.
    std::optional<QString> overlay;
    int overlaysShown = 0;
};

// Wider than tall, so a square crop has to leave something out, and with a different colour in
// each half.
QImage samplePicture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 32; ++x) {
            image.setPixelColor(x, y, QColor(220, 60, 40));
        }
    }
    return image;
}
} // namespace

// The page shows the server's profile (placeholders faint), and a new name and gender reach the
// server; the new name also reaches the local user record at once.
TEST_F(UserInfoPageServerTest, ShowsAndChangesTheProfile)
{
    open();
    EXPECT_EQ(value("usernameValue"), QStringLiteral("旧名字"));
    EXPECT_EQ(value("genderValue"), QStringLiteral("未知"));
    EXPECT_TRUE(faint("genderValue"));
    EXPECT_EQ(value("mobileValue"), number);
    EXPECT_FALSE(faint("mobileValue"));
    EXPECT_GE(overlaysShown, 1);

    tapRow("usernameRow");
    auto *field = top<QLineEdit>("dialogTextField");
    ASSERT_NE(field, nullptr);
    // Sixteen characters. QLineEdit cuts text set by code to its maximum length as well, so 15 are
    // left without any typing.
    field->setText(QStringLiteral("一二三四五六七八九十一二三四五六"));
    EXPECT_EQ(field->text().size(), 15) << "a 16th character cannot be entered";
    answerTextDialog(QStringLiteral("新名字"));
    // The label is waited for first; by then the server and the local record must both hold the
    // new name.
    ASSERT_TRUE(processEventsUntil([this] { return value("usernameValue") == QStringLiteral("新名字"); }));
    EXPECT_EQ(account().value("username").toString(), QStringLiteral("新名字"));
    EXPECT_EQ(user().value().username, QStringLiteral("新名字"));

    // The order matters: the gender starts as 未知, so choosing 0 first would leave the label
    // unchanged and the wait would succeed without proving anything. Going to 2 and back to 0
    // makes both choices visible.
    const struct
    {
        const char *item;
        int gender;
        QString label;
    } choices[] = { { "sheetItem2", 2, QStringLiteral("女") }, { "sheetItem0", 0, QStringLiteral("未知") } };
    for (const auto &choice : choices) {
        tapRow("genderRow");
        auto *row = top<QWidget>(choice.item);
        ASSERT_NE(row, nullptr) << choice.item;
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, row->height() / 2));
        const QString want = choice.label;
        ASSERT_TRUE(processEventsUntil([&] { return value("genderValue") == want; })) << choice.item;
        EXPECT_EQ(account().value("gender").toInt(), choice.gender);
    }
    EXPECT_TRUE(settled());
}

// A profile reply belongs to the user who asked: arriving after another account signed in, it is
// not shown as that account's.
TEST_F(UserInfoPageServerTest, AProfileReplyIsShownOnlyToTheUserWhoAsked)
{
    // Keeps one profile request waiting at the server until release() lets it go.
    fault("/account/queryUserInfo/v1", "hold", 1);
    // Not done through open(), which waits for the indicator to disappear; with the reply held,
    // that could not happen.
    page = new UserInfoPage;
    page->setFixedSize(900, 640);
    DialogUtil::showCustomDialog(window.data(), page);
    ASSERT_TRUE(processEventsUntil([this] { return held("/account/queryUserInfo/v1") >= 1; }));
    const qint64 next = uniqueUserId();
    control("/__test/account", { { "userId", next }, { "username", "新账号" } });
    // The account changes while the first user's request is still unanswered, so its reply arrives
    // under another sign-in.
    signInAs(next, QStringLiteral("新账号"));
    release("/account/queryUserInfo/v1");
    EXPECT_TRUE(settled());
    // Leaves open whether the new account's own profile has been fetched; what counts is that the
    // first user's name did not get in.
    EXPECT_NE(data().value().username, QStringLiteral("旧名字"));
}

// A new number is checked before anything is sent (the same number, a wrong length), then bound
// with the code the phone received.
TEST_F(UserInfoPageServerTest, BindsANewNumberWithItsCode)
{
    open();
    const struct
    {
        QString entry;
        QString toast;
    } refused[] = { { number, QStringLiteral("不能与原手机号相同") },
        { QStringLiteral("1380000123"), QStringLiteral("请输入正确的11位手机号") } };
    for (const auto &r : refused) {
        // Cleared on each pass so that the comparison covers this entry's toast alone.
        toasts.clear();
        tapRow("mobileRow");
        answerTextDialog(r.entry);
        processEventsUntil([this] { return !toasts.isEmpty(); }, 2000);
        EXPECT_EQ(toastsOf(ToastType::error), QStringList { r.toast });
    }
    // Counted after both refusals: neither the unchanged number nor the ten-digit one led to a
    // request for a code.
    EXPECT_EQ(arrivals(QStringLiteral("/account/getVerifyCode")), 0);

    const QString fresh = uniquePhone();
    tapRow("mobileRow");
    answerTextDialog(fresh);
    // The number and the code are typed into dialogs with the same field name. Without waiting for
    // this title, the code could be entered into the number's dialog.
    auto *codeTitle
        = top<QLabel>("dialogTitle", [](QLabel *l) { return l->text() == QStringLiteral("输入验证码"); });
    ASSERT_NE(codeTitle, nullptr);
    ASSERT_EQ(codeTitle->text(), QStringLiteral("输入验证码"));
    EXPECT_TRUE(toastsOf(ToastType::success).contains(QStringLiteral("验证码已发送")));
    // Waits at the test server for at least one message to the new number and takes the code from
    // there.
    const QJsonArray codes
        = control("/__test/sms/inbox", { { "phone", fresh }, { "atLeast", 1 } }).value("codes").toArray();
    ASSERT_FALSE(codes.isEmpty());
    answerTextDialog(codes.last().toString());
    ASSERT_TRUE(processEventsUntil([&] { return value("mobileValue") == fresh; }));
    EXPECT_EQ(account().value("phone").toString(), fresh);
    EXPECT_TRUE(settled());
}

// Every failure is an error toast and the loading indicator goes: offline, a refusal, and a
// reply that arrives after the page has closed (which still fills the holder for next time).
TEST_F(UserInfoPageServerTest, FailuresAlwaysTakeTheIndicatorAway)
{
    // Opening still works offline, since the indicator appears and goes away even though the fetch
    // fails.
    network.connected = false;
    open();
    EXPECT_EQ(toastsOf(ToastType::error),
        QStringList { QStringLiteral("error code = 404, massage = 网络不可用，请检查网络连接") });
    network.connected = true;

    toasts.clear();
    fault(QStringLiteral("/account/updateUsername/v1"), QStringLiteral("envelope"), 1,
        { { "code", 20121 }, { "msg", "用户名不合规" } });
    tapRow("usernameRow");
    answerTextDialog(QStringLiteral("别的名字"));
    ASSERT_TRUE(processEventsUntil([this] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toastsOf(ToastType::error),
        QStringList { QStringLiteral("error code = 20121, massage = 用户名不合规") });
    EXPECT_TRUE(settled());
    // The refused name must not have reached the local record ahead of the server's answer.
    EXPECT_EQ(user().value().username, QStringLiteral("旧名字"));

    fault(QStringLiteral("/account/queryUserInfo/v1"), QStringLiteral("hold"), 1);
    // A name used nowhere else in the test, so finding it in the holder proves that the late reply
    // was the one that filled it.
    control("/__test/account", { { "userId", userId }, { "username", "晚到的名字" }, { "phone", number } });
    auto *late = new UserInfoPage;
    DialogUtil::showCustomDialog(window, late);
    // The page may be deleted only once its request has reached the server; otherwise there would
    // be no late reply to test.
    ASSERT_EQ(held(QStringLiteral("/account/queryUserInfo/v1"), 1), 1);
    EXPECT_TRUE(overlay.has_value());
    delete late;
    release(QStringLiteral("/account/queryUserInfo/v1"));
    EXPECT_TRUE(settled());
    EXPECT_EQ(data().value().username, QStringLiteral("晚到的名字"));
}

// The picked picture is cropped in the editor (turned right with the keyboard), uploaded as a
// JPEG under the user's own prefix and becomes the avatar of the page and the user record;
// leaving the editor without the check mark sends nothing.
TEST_F(UserInfoPageServerTest, ChangesTheAvatar)
{
    open();
    // Hands the picture over at once, so no file dialog opens.
    UserInfoPage::setImagePicker(
        [](QWidget *, std::function<void(const QImage &)> picked) { picked(samplePicture()); });

    tapRow("avatarRow");
    auto *editor = top<ImageEditPage>("ImageEditPage");
    ASSERT_NE(editor, nullptr);
    ModalHost::of(window)->topLayer()->dismiss();
    // The condition is never true, so this simply runs events for 200 ms, giving a request sent by
    // mistake time to arrive before the count is checked.
    processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(arrivals(QStringLiteral("/other/getCosInfo/v1")), 0);

    tapRow("avatarRow");
    // Fetched again because the first editor was dismissed; the old pointer must not be used any
    // more.
    editor = top<ImageEditPage>("ImageEditPage");
    ASSERT_NE(editor, nullptr);
    AvatarCropView *crop = editor->editor();
    EXPECT_TRUE(crop->isReady());
    // The picture is 64 by 48, so the largest square has a side of 48 and the 16 spare columns are
    // split evenly: (64 - 48) / 2 = 8 on the left.
    EXPECT_EQ(crop->edits().crop, QRect(8, 0, 48, 48)) << "the first frame is the middle square";
    QTest::keyClick(crop, Qt::Key_R);
    EXPECT_EQ(crop->edits().rotation, 90);
    auto *confirm = editor->findChild<QAbstractButton *>(QStringLiteral("confirmCrop"));
    ASSERT_NE(confirm, nullptr);
    confirm->click();

    const QString prefix = serverBase() + QStringLiteral("/cos/test-bucket/%1/").arg(userId);
    // The profile gets its new address only at the end of the upload, so this one wait covers the
    // credentials, the storage and the account update.
    ASSERT_TRUE(processEventsUntil([&] { return data().value().avatar.startsWith(prefix); }, 10000));
    EXPECT_TRUE(settled());
    const QString avatar = data().value().avatar;
    EXPECT_EQ(user().value().avatar, avatar);
    EXPECT_EQ(account().value("avatar").toString(), avatar);
    // Cuts off the server and bucket, leaving the object's key. For user 7 that has the form
    // "7/1700000000000.png": the user's own prefix, then 13 digits. The stored content type is
    // checked separately and is JPEG.
    const QString key = avatar.mid(serverBase().size() + QStringLiteral("/cos/test-bucket/").size());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1/\\d{13}\\.png$").arg(userId)).match(key).hasMatch())
        << key.toStdString();
    EXPECT_EQ(control("/__test/cos/object", { { "key", key } }).value("type").toString(),
        QStringLiteral("image/jpeg"));
    auto *shown = page->findChild<AvatarView *>(QStringLiteral("avatar"));
    ASSERT_TRUE(processEventsUntil([&] { return shown->state() == AvatarView::State::shown; }));
}

// A refused upload says "上传失败", refused credentials their message; the avatar stays.
TEST_F(UserInfoPageServerTest, AvatarFailuresLeaveTheAvatar)
{
    open();
    const QString before = user().value().avatar;
    control("/__test/cos/fail", { { "userId", userId }, { "nth", 1 } });
    QByteArray jpeg = QByteArray::fromHex("ffd8ffe0");
    // Driven to its end before the next fault is set. The first upload needs its credentials to
    // get as far as the storage failure, so refusing them earlier would hit the wrong call.
    drive(page->uploadAvatar(jpeg));
    fault(QStringLiteral("/other/getCosInfo/v1"), QStringLiteral("envelope"), 1,
        { { "code", 500 }, { "msg", "存储不可用" } });
    drive(page->uploadAvatar(jpeg));
    EXPECT_EQ(toastsOf(ToastType::error),
        (QStringList {
            QStringLiteral("上传失败"), QStringLiteral("error code = 500, massage = 存储不可用") }));
    EXPECT_FALSE(overlay.has_value());
    EXPECT_EQ(user().value().avatar, before);
    // The account is not told of a new avatar unless the picture was stored.
    EXPECT_EQ(arrivals(QStringLiteral("/account/updateAvatar/v1")), 0);
}

// Sign-out first uploads the unsent task, so the confirmation has nothing to warn about; the
// confirmed sign-out closes the page and the page beneath it and drops the fetched profile.
TEST_F(UserInfoPageServerTest, SignOutUploadsFirstAndClosesBothPages)
{
    // Stands beneath the account page in a layer of its own, so the test can see both layers
    // close.
    auto *mePage = new QLabel(QStringLiteral("我的"));
    ModalLayer *meLayer = DialogUtil::showCustomDialog(window, mePage);
    QPointer<ModalLayer> meGuard(meLayer);
    open(mePage);
    newUnsentTask(QStringLiteral("t-sign-out"));

    page->findChild<QAbstractButton *>(QStringLiteral("signOut"))->click();
    auto *content = top<QLabel>("dialogContent");
    ASSERT_NE(content, nullptr);
    // The warning counts unsent changes with this word, as in "1 条" in the test below, so its
    // absence means that no warning is given.
    EXPECT_FALSE(content->text().contains(QStringLiteral("条"))) << content->text().toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Todo WHERE syncState IN (0, 1, -1)"), 0)
        << "the task went up first";
    // Taken while the page still exists. A guarded pointer is needed because closing may delete
    // the layer; being gone and being closed both count as success.
    QPointer<ModalLayer> pageLayer(ModalLayer::enclosing(page));
    confirmDialog(QStringLiteral("退出登录"));
    ASSERT_TRUE(processEventsUntil([&] { return !user().value().isLogin(); }));
    // The user may already count as signed out while the rest of the sign-out is still running, so
    // the later checks wait for its end.
    drive(user().waitLogoutComplete());
    EXPECT_TRUE(!pageLayer || !pageLayer->isOpen()) << "the account page is still open";
    EXPECT_TRUE(!meGuard || !meGuard->isOpen()) << "the page beneath is still open";
    EXPECT_EQ(data().value(), UserInfoPageData::initial());
    EXPECT_TRUE(settled());
}

// An upload that does not end is given up after 10 s: the confirmation then counts what is
// still unsent; cancelling keeps everything.
TEST_F(UserInfoPageServerTest, SignOutGivesTheUploadTenSeconds)
{
    open();
    newUnsentTask(QStringLiteral("t-held"));
    fault(QStringLiteral("/sync/v2/mutate"), QStringLiteral("hold"), 1);
    page->findChild<QAbstractButton *>(QStringLiteral("signOut"))->click();
    // The upload must be waiting at the server before the clock moves; time advanced too early
    // would not count against its limit.
    ASSERT_EQ(held(QStringLiteral("/sync/v2/mutate"), 1), 1);
    EXPECT_EQ(overlay.value_or(QString()), QStringLiteral("正在上传未同步的更改..."));
    clock->advance(10000);
    auto *content = top<QLabel>("dialogContent");
    ASSERT_NE(content, nullptr);
    // Exactly the one task created above, whose upload is still held.
    EXPECT_TRUE(content->text().contains(QStringLiteral("1 条"))) << content->text().toStdString();
    EXPECT_FALSE(overlay.has_value());
    top<QAbstractButton>("dialogCancel")->click();
    release(QStringLiteral("/sync/v2/mutate"));
    // Lets the released reply come in late, to show that it neither signs the user out nor loses
    // the task.
    processEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(user().value().isLogin());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Todo"), 1);
}

// Deleting the account takes five confirmations; cancelling the fourth sends nothing; a refusal
// keeps the user signed in; confirming all five deletes the account on the server and signs out.
TEST_F(UserInfoPageServerTest, DeletesTheAccountAfterFiveConfirmations)
{
    open();
    const QList<UserInfoPage::DeletionStep> steps = UserInfoPage::deletionSteps();
    ASSERT_EQ(steps.size(), 5);
    page->findChild<QAbstractButton *>(QStringLiteral("deleteAccount"))->click();
    // Only the titles come from the steps here; the default button text must therefore fit the
    // first three.
    for (int i = 0; i < 3; ++i) {
        confirmDialog(steps.at(i).title);
    }
    // The fourth step, recognised by its title, so that the cancel does not hit the third dialog
    // while that is still closing.
    auto *title
        = top<QLabel>("dialogTitle", [](QLabel *l) { return l->text() == QStringLiteral("最后一次确认"); });
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->text(), QStringLiteral("最后一次确认"));
    top<QAbstractButton>("dialogCancel")->click();
    processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(arrivals(QStringLiteral("/account/deleteAllAccount/v1")), 0);

    // Refused before the server acts: the account stays.
    fault(QStringLiteral("/account/deleteAllAccount/v1"), QStringLiteral("raw"), 1,
        { { "body", R"({"code":500,"msg":"请稍后再试"})" } });
    // Cancelling dropped the whole sequence, so it starts again from the first step.
    page->findChild<QAbstractButton *>(QStringLiteral("deleteAccount"))->click();
    for (const auto &step : steps) {
        confirmDialog(step.title, step.okText);
    }
    ASSERT_TRUE(processEventsUntil([this] { return !toasts.isEmpty(); }));
    EXPECT_EQ(
        toastsOf(ToastType::error), QStringList { QStringLiteral("error code = 500, massage = 请稍后再试") });
    EXPECT_TRUE(user().value().isLogin());
    // Asks the server itself, since a user who is still signed in here does not prove that the
    // account still exists there.
    EXPECT_FALSE(account().value("deleted").toBool());
    ASSERT_TRUE(page);

    // The fault covered a single request, so this third round reaches the server's real handling.
    page->findChild<QAbstractButton *>(QStringLiteral("deleteAccount"))->click();
    for (const auto &step : steps) {
        confirmDialog(step.title, step.okText);
    }
    // Fetched right after the last confirmation, while the page is still there to find its layer
    // from.
    QPointer<ModalLayer> pageLayer(ModalLayer::enclosing(page));
    ASSERT_TRUE(processEventsUntil([this] { return !user().value().isLogin(); }));
    EXPECT_TRUE(!pageLayer || !pageLayer->isOpen());
    EXPECT_TRUE(account().value("deleted").toBool());
    EXPECT_TRUE(settled());
}
