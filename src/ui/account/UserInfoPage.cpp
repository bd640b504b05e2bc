/*
 * Shows the signed-in user's avatar, name, gender and phone number as tappable rows, and lets the
 * user change them, sign out or delete the account. What the rows display comes from one shared
 * profile holder: a fetched profile is put there, and its change signal makes the page redraw. An
 * edit goes from a dialog or sheet to a server call, then to a fresh fetch, so the rows show what
 * the server stored. The calls are coroutines that can outlast the page and the login, so after
 * waiting they recheck a guarded page pointer before using the page, and profile data is stored
 * only for the account that asked.
 */
#include "ui/account/UserInfoPage.h"

#include "core/account/UserInfo.h"
#include "core/account/UserInfoPageData.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/net/ApiConfig.h"
#include "core/net/CosUtil.h"
#include "core/net/DioManager.h"
#include "core/net/TempCosEntity.h"
#include "core/toolkit/ImageUtil.h"
#include "core/toolkit/LoadingScope.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/account/AvatarView.h"
#include "ui/account/ImageEditPage.h"
#include "ui/account/RightLoginPage.h"
#include "ui/account/SignOutConfirm.h"
#include "ui/lists/SidePageTitleBar.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace tarnwick {

namespace {
constexpr int kUsernameLimit = 15;
// Serves twice in changeMobile(): as the input limit of the dialog and as the exact length a
// number must have before a code is requested.
constexpr int kMobileLength = 11;
constexpr int kMobileCodeLength = 4;

// One picker for the whole process, created empty on first use. While it is empty, the avatar row
// falls back to the image sheet.
UserInfoPage::ImagePicker &installedImagePicker()
{
    static UserInfoPage::ImagePicker picker;
    return picker;
}

// Gives a reference to the shared holder, not a copy, so a set() through it reaches the page's
// connection to its change signal.
UserInfoPageData &pageData()
{
    return globalProviderContainer().read(userInfoPageDataProvider);
}

// A reply about the account is for the user who asked: applied only while that user is the one
// signed in (not after a sign-out, nor for the next account).
bool stillTheUserWhoAsked(qint64 askedFor)
{
    // Both tests are needed. With no stored id the two sides can both be -1 and match, so the
    // login test must refuse that case; if user 7 asked and user 9 has signed in since, only the
    // id test refuses.
    return globalProviderContainer().read(userInfoProvider).value().isLogin()
        && SpUtil::getInt(QStringLiteral("userId"), -1) == askedFor;
}

// A full-width row that is one tap target (mouse, or Space and Enter once focused): the label at
// the left, the value at the right.
class AccountRow : public QWidget
{
public:
    // Builds the label side only; the caller appends the value through row(). The tap handler is
    // called without a null check, so it must not be empty.
    AccountRow(const QString &label, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        // Lets the row take focus by Tab as well as by click; without focus the key handler below
        // would get no keys.
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(60);
        setAccessibleName(label);
        // Makes Qt repaint the row when the mouse enters or leaves. Without it the hover
        // background, drawn from underMouse(), could appear late or stay behind.
        setAttribute(Qt::WA_Hover);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        auto *text = ToolkitTheme::label(
            label, &ThemeData::bodyLarge, [] { return ToolkitTheme::color(ToolkitTheme::data().paint.text); },
            this);
        text->setWordWrap(false);
        row->addWidget(text);
        // The stretch takes the spare width, so that whatever is added through row() later ends up
        // at the right edge.
        row->addStretch(1);
        ToolkitTheme::follow(this, [this] { update(); });
    }
    // The unchecked cast holds because the constructor installs a QHBoxLayout; giving the row
    // another kind of layout would break it.
    QHBoxLayout *row() const { return static_cast<QHBoxLayout *>(layout()); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt keeps sending the mouse to the widget that was pressed, so a press dragged off the
        // row is released outside rect() and counts as cancelled.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onTap();
        }
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
            || event->key() == Qt::Key_Enter) {
            m_onTap();
            return;
        }
        // The base class ignores keys it has no use for, which lets them travel on to the parent
        // widgets.
        QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse() && !hasFocus()) {
            return;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Focus wins over hover: a row with both is drawn at 0.1, one only under the mouse at
        // 0.05.
        p.setBrush(ToolkitTheme::color(ToolkitTheme::data().paint.text, hasFocus() ? 0.1 : 0.05));
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 8, 8);
    }

private:
    std::function<void()> m_onTap;
};

// The value of a row, faint while it is a placeholder.
void showValue(QLabel *label, const QString &text, bool placeholder)
{
    // Sets text and colour together, because the same label switches between a real value and a
    // placeholder as the profile changes. The state is also kept as a dynamic property, readable
    // from outside without comparing colours.
    label->setText(text);
    const auto &paint = ToolkitTheme::data().paint;
    ToolkitTheme::setTextColor(label, ToolkitTheme::color(placeholder ? paint.hint : paint.textVariant));
    label->setProperty("placeholder", placeholder);
}

// Uses the login page's wording, so a failed call reads the same here as there.
void toastFailure(const ErrorEntity &error)
{
    ToastUtil::showError(RightLoginPage::errorText(error));
}

// The picture as lossless bytes for the editor.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// Builds the rows, then ties them to the profile holder and the theme, and queues the first fetch
// for the event loop, so no request starts inside the constructor.
UserInfoPage::UserInfoPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("UserInfoPage"));
    setAutoFillBackground(true);
    PageUtil::closeOnSignOut(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new SidePageTitleBar(QStringLiteral("账号信息"), this);
    m_delete = new TextButton(
        QStringLiteral("注销账号"), [] { return ToolkitTheme::color(ToolkitTheme::data().paint.errorText); },
        &ThemeData::bodyMedium, bar);
    m_delete->setObjectName(QStringLiteral("deleteAccount"));
    m_delete->setPadding(QMargins(12, 6, 12, 6));
    m_delete->setRadius(8);
    m_delete->setCursor(Qt::PointingHandCursor);
    // Relies on the title bar's layout being a QHBoxLayout with at least two items before this
    // place; a change to the bar's layout must be matched here.
    static_cast<QHBoxLayout *>(bar->layout())->insertWidget(2, m_delete);
    outer->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 24);
    column->setSpacing(0);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *avatarRow = new AccountRow(
        QStringLiteral("头像"), [this] { _onImageButtonPressed(); }, content);
    avatarRow->setObjectName(QStringLiteral("avatarRow"));
    m_avatar = new AvatarView(QSize(40, 40), 4, avatarRow);
    m_avatar->setObjectName(QStringLiteral("avatar"));
    avatarRow->row()->addWidget(m_avatar);
    column->addWidget(avatarRow);

    // Builds a row and returns its value label, which the page keeps for follow() to fill. The
    // name gives both object names: "gender" yields "genderRow" and "genderValue". It captures
    // locals by reference, so it must not be stored beyond the constructor.
    const auto valueRow = [&](const QString &label, const QString &name, std::function<void()> onTap) {
        auto *row = new AccountRow(label, std::move(onTap), content);
        row->setObjectName(name + QStringLiteral("Row"));
        auto *value = new QLabel(row);
        value->setObjectName(name + QStringLiteral("Value"));
        // A user name is free text; as plain text, any markup typed into it is shown literally
        // instead of being rendered.
        value->setTextFormat(Qt::PlainText);
        value->setFont(ToolkitTheme::font(ToolkitTheme::data().bodyMedium));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->row()->addWidget(value);
        column->addWidget(row);
        return value;
    };
    m_username = valueRow(QStringLiteral("用户名"), QStringLiteral("username"), [this] { changeUsername(); });
    m_gender = valueRow(QStringLiteral("性别"), QStringLiteral("gender"), [this] { changeGender(); });
    m_mobile = valueRow(QStringLiteral("手机号"), QStringLiteral("mobile"), [this] { changeMobile(); });

    column->addSpacing(32);
    m_signOut = new QPushButton(QStringLiteral("退出登录"), content);
    m_signOut->setObjectName(QStringLiteral("signOut"));
    m_signOut->setMinimumHeight(44);
    m_signOut->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_signOut);
    column->addStretch(1);

    connect(m_signOut, &QPushButton::clicked, this, &UserInfoPage::signOut);
    connect(m_delete, &QAbstractButton::clicked, this, &UserInfoPage::deleteAccount);
    // With the page as receiver, Qt drops the connection when the page is destroyed, which matters
    // because the holder lives longer.
    connect(&pageData(), &NotifierBase::changed, this, &UserInfoPage::follow);
    ToolkitTheme::follow(this, [this] {
        const auto &s = ToolkitTheme::scheme();
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ToolkitTheme::color(s.surface));
        setPalette(palette);
        m_signOut->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 22px; "
                           "font-weight: 600; padding: 0 16px; margin: 0 8px; }"
                           "QPushButton:hover { background: %3; }")
                .arg(ToolkitTheme::color(s.surfaceContainerHigh).name(),
                    ToolkitTheme::color(ToolkitTheme::data().paint.errorText).name(),
                    ToolkitTheme::color(s.surfaceContainerHighest).name()));
        // The value labels get their colours from the theme inside follow(), so they have to be
        // refilled when the theme changes.
        follow();
    });
    // Once right after the page is built; the holder's last profile shows until it replies.
    QTimer::singleShot(0, this, [this] { getUserInfoEntity(); });
}

UserInfoPage::~UserInfoPage() = default;

void UserInfoPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    follow();
}

// Codes other than 1 and 2 share the fallback label; follow() draws exactly those as placeholders,
// so a new code needs a change in both places.
QString UserInfoPage::genderLabel(qint64 gender)
{
    switch (gender) {
    case 1:
        return QStringLiteral("男");
    case 2:
        return QStringLiteral("女");
    default:
        return QStringLiteral("未知");
    }
}

// The order of the list is the order of the questions. askDeletion() walks it by index, so adding
// or removing an entry changes the number of confirmations with no other edit.
QList<UserInfoPage::DeletionStep> UserInfoPage::deletionSteps()
{
    const QString ok = QStringLiteral("确定");
    return {
        { QStringLiteral("注销账号"),
            QStringLiteral("注销账号将永久删除此账号下的全部数据，包括清单、日程、登录信息等，且无法恢复。"
                           "因注销账号造成的一切损失由您自行承担。请确认您今后不会再使用此账号。"),
            ok },
        { QStringLiteral("第一次确认"), QStringLiteral("该操作将清空此账号下所有数据并无法恢复。"), ok },
        { QStringLiteral("第二次确认"), QStringLiteral("注销账号造成的全部损失将由您自己承担。"), ok },
        { QStringLiteral("最后一次确认"), QStringLiteral("请确定您以后不会再使用该账号。"), ok },
        { QStringLiteral("Bye~"), QStringLiteral("我们会持续不断的完善软件的使用体验，随时欢迎您回来。"),
            QStringLiteral("确认注销") },
    };
}

// Copies the holder's current profile into the widgets and changes nothing else, so it can be
// called at any time and repeatedly: on show, on a theme change and on a profile change.
void UserInfoPage::follow()
{
    const UserInfoEntity &profile = pageData().value();
    m_avatar->setSource(ImageUtil::buildDisplayUrl(profile.avatar));
    showValue(m_username, profile.username, false);
    showValue(m_gender, genderLabel(profile.gender), profile.gender != 1 && profile.gender != 2);
    // The mobile field, not the number's text, decides whether a number is shown or the row reads
    // as not bound.
    showValue(m_mobile, profile.mobile ? profile.mobileNumber : QStringLiteral("未绑定"), !profile.mobile);
}

// Fetches the profile and stores it in the holder rather than in the labels; the page redraws
// through the holder's change signal. On failure the holder keeps its last profile, so the rows
// stay as they were.
QCoro::Task<void> UserInfoPage::getUserInfoEntity()
{
    QPointer<UserInfoPage> self(this);
    LoadingScope loading(QStringLiteral("正在更新数据"));
    // Read before the wait: afterwards the stored id may already belong to another account, and
    // the comparison would prove nothing.
    const qint64 askedFor = SpUtil::getInt(QStringLiteral("userId"), -1);
    const auto reply = co_await DioManager::instance().request<UserInfoEntity>(
        ApiMethod::GET, QStringLiteral("/account/queryUserInfo/v1"));
    if (!reply.isSuccess()) {
        toastFailure(reply.toError());
        co_return;
    }
    // The holder outlives the page: a reply after it closed still updates what the next
    // opening shows first, unless the user signed out (or another signed in) meanwhile.
    if (stillTheUserWhoAsked(askedFor)) {
        pageData().set(*reply.data);
    }
    if (self) {
        self->m_fetched = true;
    }
}

// Sends one change, runs onSuccess once the server has accepted it, then fetches the profile
// again. The arguments are taken by value because the coroutine outlives its caller's temporaries;
// references would dangle after the first wait.
QCoro::Task<void> UserInfoPage::postProfileChange(
    QString path, QJsonObject fields, std::function<void()> onSuccess)
{
    QPointer<UserInfoPage> self(this);
    const qint64 askedFor = SpUtil::getInt(QStringLiteral("userId"), -1);
    bool accepted = false;
    {
        // Lives in its own block so that this indicator ends before getUserInfoEntity() starts
        // another with its own text.
        LoadingScope loading { QString() };
        DioManager::RequestArgs<NoData> args { .data = fields };
        const auto reply = co_await DioManager::instance().request<NoData>(ApiMethod::POST, path, args);
        if (!reply.isSuccess()) {
            toastFailure(reply.toError());
            co_return;
        }
        accepted = true;
    }
    // Gender and mobile changes pass an empty function, hence the test before the call. The
    // account check keeps a late reply from writing one user's name into the next user's data.
    if (accepted && onSuccess && stillTheUserWhoAsked(askedFor)) {
        onSuccess();
    }
    if (self) {
        co_await self->getUserInfoEntity();
    }
}

void UserInfoPage::changeUsername()
{
    TextFieldDialogOptions options;
    options.limit = kUsernameLimit;
    options.initText = pageData().value().username;
    QPointer<UserInfoPage> self(this);
    DialogUtil::showTextFieldDialog(
        this,
        [self](const QString &name) {
            if (!self) {
                return;
            }
            // The returned task is not awaited; the request runs on by itself after the dialog
            // callback returns.
            self->postProfileChange(QStringLiteral("/account/updateUsername/v1"), { { "username", name } },
                [name] { globalProviderContainer().read(userInfoProvider).saveUsername(name); });
        },
        QStringLiteral("修改用户名"), options);
}

void UserInfoPage::changeGender()
{
    QPointer<UserInfoPage> self(this);
    TextListSheetOptions options;
    options.title = QStringLiteral("性别");
    // The chosen index is sent as the gender code, so the order of the entries is part of the
    // protocol: index 1 is 男 and 2 is 女, as in genderLabel(). Reordering the list would store
    // wrong values.
    BottomSheetUtil::showTextListBottomSheet(
        this, { QStringLiteral("保密"), QStringLiteral("男"), QStringLiteral("女") },
        [self](int index) {
            if (self) {
                self->postProfileChange(
                    QStringLiteral("/account/updateGender/v1"), { { "gender", index } }, {});
            }
        },
        options);
}

// First of two dialogs: this one takes the new number and checks it, and requestMobileCode() opens
// the second for the code. Nothing is sent until both checks pass; a 10-digit entry, for example,
// stops at the length check.
void UserInfoPage::changeMobile()
{
    QPointer<UserInfoPage> self(this);
    TextFieldDialogOptions options;
    options.limit = kMobileLength;
    options.inputKind = TextInputKind::phone;
    options.cancelable = false;
    DialogUtil::showTextFieldDialog(
        this,
        [self](const QString &number) {
            if (!self) {
                return;
            }
            if (number == pageData().value().mobileNumber) {
                ToastUtil::showError(QStringLiteral("不能与原手机号相同"));
                return;
            }
            if (number.size() != kMobileLength) {
                ToastUtil::showError(QStringLiteral("请输入正确的11位手机号"));
                return;
            }
            self->requestMobileCode(number);
        },
        QStringLiteral("输入新手机号"), options);
}

// Asks the server to send a code to the new number and, only if that worked, opens the dialog for
// it. The inner block ends the loading indicator before the dialog appears.
QCoro::Task<void> UserInfoPage::requestMobileCode(QString number)
{
    QPointer<UserInfoPage> self(this);
    {
        LoadingScope loading(QStringLiteral("正在获取验证码..."));
        DioManager::RequestArgs<NoData> args { .data = { { "phone", number }, { "codeType", 1 } } };
        const auto reply = co_await DioManager::instance().request<NoData>(
            ApiMethod::POST, QStringLiteral("/account/getVerifyCode"), args);
        if (!reply.isSuccess()) {
            toastFailure(reply.toError());
            co_return;
        }
    }
    ToastUtil::showSuccess(QStringLiteral("验证码已发送"));
    // The success message needs no page, but the dialog does, so a page closed during the wait
    // ends the flow here.
    if (!self) {
        co_return;
    }
    TextFieldDialogOptions options;
    options.limit = kMobileCodeLength;
    options.inputKind = TextInputKind::number;
    options.cancelable = false;
    DialogUtil::showTextFieldDialog(
        self,
        [self, number](const QString &code) {
            if (self) {
                self->postProfileChange(QStringLiteral("/account/updateMobile/v1"),
                    { { "mobile", number }, { "code", code } }, {});
            }
        },
        QStringLiteral("输入验证码"), options);
}

// The callback only closes the pages. SignOutConfirm runs it after the user agrees and then logs
// out itself, even if this page has gone by then.
void UserInfoPage::signOut()
{
    QPointer<UserInfoPage> self(this);
    SignOutConfirm::confirmAndLogout(this, [self] {
        if (self) {
            self->leaveAndSignOut();
        }
    });
}

// Closes pages and does not log out; both callers' flows do that right afterwards.
void UserInfoPage::leaveAndSignOut()
{
    // The page beneath this one's dialog (the me page on a wide window) goes too.
    ModalLayer *below = nullptr;
    if (!Responsive::isSmall(this)) {
        ModalLayer *mine = ModalLayer::enclosing(this);
        ModalHost *host = ModalHost::of(this);
        if (mine && host) {
            const QList<ModalLayer *> layers = host->layers();
            const qsizetype index = layers.indexOf(mine);
            // With the layers [me page, this page] the index is 1 and layer 0 is closed too. At
            // index 0 nothing lies beneath, and -1 means this layer was not found; both leave the
            // pointer null.
            if (index > 0) {
                below = layers.at(index - 1);
            }
        }
    }
    // The layer beneath has to be found before this page closes, while its position can still be
    // looked up. The guarded pointer covers the case that closing this page destroys that layer as
    // well.
    QPointer<ModalLayer> beneath(below);
    PageUtil::closePage(this);
    if (beneath && beneath->isOpen()) {
        beneath->dismiss();
    }
}

void UserInfoPage::deleteAccount()
{
    askDeletion(0);
}

// Each OK calls this again with the next index, so indices 0 to 4 ask the five questions and 5
// starts the deletion. Cancelling has no handler here, so the chain simply ends.
void UserInfoPage::askDeletion(int step)
{
    const QList<DeletionStep> steps = deletionSteps();
    if (step >= steps.size()) {
        deleteAllAccount();
        return;
    }
    QPointer<UserInfoPage> self(this);
    SimpleDialogOptions options;
    options.okText = steps.at(step).okText;
    options.cancelText = QStringLiteral("取消");
    options.isDangerous = true;
    options.onOk = [self, step] {
        if (self) {
            self->askDeletion(step + 1);
        }
    };
    DialogUtil::showSimpleDialog(this, steps.at(step).content, steps.at(step).title, options);
}

// The server deletes first and the local logout follows only on success. The logout runs even when
// the page was closed during the wait; only the closing of pages depends on it.
QCoro::Task<void> UserInfoPage::deleteAllAccount()
{
    QPointer<UserInfoPage> self(this);
    {
        LoadingScope loading(QStringLiteral("正在注销账号"));
        const auto reply = co_await DioManager::instance().request<NoData>(
            ApiMethod::POST, QStringLiteral("/account/deleteAllAccount/v1"));
        if (!reply.isSuccess()) {
            // Not deleted: the user stays signed in with everything as it was.
            toastFailure(reply.toError());
            co_return;
        }
    }
    LogUtil::i(QStringLiteral("account deleted on the server; signing out"));
    if (self) {
        self->leaveAndSignOut();
    }
    // The account is gone, so nothing unsent could still reach it.
    globalProviderContainer().read(userInfoProvider).logout();
}

// Replaces the picker for all pages of this kind; passing an empty function brings the image sheet
// back.
void UserInfoPage::setImagePicker(ImagePicker picker)
{
    installedImagePicker() = std::move(picker);
}

QCoro::Task<void> UserInfoPage::_onImageButtonPressed()
{
    QPointer<UserInfoPage> self(this);
    // Both ways of picking end in this callback. A null image, or a page closed in the meantime,
    // opens no editor.
    auto picked = [self](const QImage &image) {
        if (self && !image.isNull()) {
            self->openEditor(image);
        }
    };
    if (const ImagePicker &picker = installedImagePicker()) {
        picker(this, picked);
    } else {
        BottomSheetUtil::showSingleImageSelectBottomSheet(this, picked);
    }
    // There is nothing to wait for; this statement is what makes the function a coroutine and so
    // able to return a Task.
    co_return;
}

void UserInfoPage::openEditor(const QImage &picked)
{
    QPointer<UserInfoPage> self(this);
    auto *editor = new ImageEditPage(pngBytes(picked));
    PageUtil::openPageForResult(this, editor, [self](const QVariant &result) {
        const QByteArray edited = result.toByteArray();
        // Left without the check mark: nothing changes and nothing is sent.
        if (edited.isEmpty() || !self) {
            return;
        }
        self->uploadAvatar(edited);
    });
    // Takes the keyboard away from the avatar row, where Space or Enter would start another pick
    // behind the editor.
    editor->setFocus();
}

// Works in a fixed order: get temporary storage credentials, put the picture, tell the server its
// address, then save that address locally. Each step needs the one before, and a failure stops the
// rest, so the profile is not pointed at a picture that failed to upload.
QCoro::Task<void> UserInfoPage::uploadAvatar(QByteArray jpeg)
{
    QPointer<UserInfoPage> self(this);
    const qint64 askedFor = SpUtil::getInt(QStringLiteral("userId"), -1);
    // Not in an inner block, unlike in postProfileChange(), so it lasts through the whole upload
    // and the final refresh.
    LoadingScope loading { QString() };
    // Tested before any request, so without storage the user gets the reason at once.
    if (!ApiConfig::current().isStorageConfigured()) {
        ToastUtil::showError(QStringLiteral("未配置图片存储，无法上传图片"));
        co_return;
    }
    const auto credentials = co_await DioManager::instance().request<TempCosEntity>(
        ApiMethod::GET, QStringLiteral("/other/getCosInfo/v1"));
    if (!credentials.isSuccess()) {
        toastFailure(credentials.toError());
        co_return;
    }
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    // Once this passes, the id just read equals the one that asked, so the storage key belongs to
    // the account that chose the picture.
    if (!stillTheUserWhoAsked(askedFor)) {
        co_return;
    }
    const QString key = CosUtil::avatarKey(userId);
    const CosUtil::PutResult put
        = co_await CosUtil::putObject(credentials.data->credentials, key, jpeg, QStringLiteral("image/jpeg"));
    if (!put.ok) {
        LogUtil::w(QStringLiteral("avatar upload failed: ") + put.failure);
        ToastUtil::showError(QStringLiteral("上传失败"));
        co_return;
    }
    // Built from the same key the picture was stored under. A base path of /img/ is cut to /img
    // before the slash and the key are added.
    const QString url
        = ApiConfig::current().storagePublicUrl.toString(QUrl::StripTrailingSlash) + QLatin1Char('/') + key;
    DioManager::RequestArgs<NoData> args { .data = { { "avatar", url } } };
    const auto reply = co_await DioManager::instance().request<NoData>(
        ApiMethod::POST, QStringLiteral("/account/updateAvatar/v1"), args);
    if (!reply.isSuccess()) {
        toastFailure(reply.toError());
        co_return;
    }
    // The server has accepted the address by now; this check only decides whether the local copy
    // may be changed, which must not happen for another account.
    if (!stillTheUserWhoAsked(askedFor)) {
        co_return;
    }
    globalProviderContainer().read(userInfoProvider).saveAvatar(url);
    if (self) {
        co_await self->getUserInfoEntity();
    }
}

} // namespace tarnwick
