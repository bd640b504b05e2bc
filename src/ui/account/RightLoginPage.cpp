/*
 * Signs the user in from a panel with two pages: a QR code confirmed on the phone, and a phone
 * number with a verification code. The QR path is a chain of coroutines: refreshQr gets a token
 * and draws it, refreshQrState polls the token's state, and tempTokenLogin signs in with a
 * confirmed token. Each refreshQr that goes ahead takes a new m_generation, and older polling
 * stops once it sees the change. The code path runs from getVerifyCode through pressCodeLogin to
 * startLogin. Both paths hand the server's reply to SignInCompletion::complete and then leave
 * through goHome.
 */
#include "ui/account/RightLoginPage.h"

#include "core/account/SignInCompletion.h"
#include "core/base/Clock.h"
#include "core/base/ClockTimer.h"
#include "core/net/ApiConfig.h"
#include "core/net/DioManager.h"
#include "core/net/ScanStateEntity.h"
#include "core/net/TempTokenEntity.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/account/LoginPromotionPicture.h"
#include "ui/account/QrCodeView.h"
#include "ui/account/WelcomeTextWidget.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/NetworkImageView.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace tarnwick {

// What the QR card shows over the code for its state: the scanning user's avatar with a check
// mark and a line of text (1, 2), or a refresh icon and a line that can be tapped (3 and above).
class QrStateOverlay : public QWidget
{
public:
    // The icon and the avatar slot share one column, and apply() shows one of them at a time. The
    // badge sits outside the layout at 66, 66 with a size of 24, which puts it in the lower right
    // corner of the 90 × 90 slot.
    explicit QrStateOverlay(QWidget *parent)
        : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setAlignment(Qt::AlignCenter);
        column->setSpacing(10);
        m_icon = new QLabel(this);
        m_icon->setAlignment(Qt::AlignCenter);
        m_avatarSlot = new QWidget(this);
        m_avatarSlot->setFixedSize(90, 90);
        m_badge = new QLabel(m_avatarSlot);
        m_badge->setGeometry(66, 66, 24, 24);
        m_text = new QLabel(this);
        m_text->setTextFormat(Qt::PlainText);
        m_text->setAlignment(Qt::AlignCenter);
        m_text->setFont(ToolkitTheme::font(ToolkitTheme::data().bodyMedium, 600));
        column->addWidget(m_icon, 0, Qt::AlignHCenter);
        column->addWidget(m_avatarSlot, 0, Qt::AlignHCenter);
        column->addWidget(m_text, 0, Qt::AlignHCenter);
    }

    std::function<void()> onTap;

    // Runs on each successful poll as well as on local changes of state, so it must cope with the
    // same state again. State 0 hides the whole overlay and leaves the code bare; 1 and 2 show the
    // avatar, 3 and above the icon and the hand cursor.
    void apply(int state, const QString &avatar)
    {
        m_state = state;
        const bool userShown = state == 1 || state == 2;
        setVisible(state >= 1);
        m_avatarSlot->setVisible(userShown);
        m_icon->setVisible(!userShown);
        setCursor(state >= 3 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The avatar is built again only for another address or when there is none yet; otherwise
        // each poll in state 1 would start the picture over. A widget added to a parent that is
        // already visible stays hidden until show(), and the new one lies above the badge until
        // that is raised.
        if (userShown && (avatar != m_avatar || !m_avatarView)) {
            m_avatar = avatar;
            delete m_avatarView;
            m_avatarView = new NetworkImageView(avatar, QSize(90, 90), 45, m_avatarSlot);
            m_avatarView->show();
            m_badge->raise();
        }
        // The overlay lies on the code's white card, so it is written in the card's ink in both
        // themes: while a code loads the card looks as it will once the code is there.
        const QColor text = QrCodeView::ink();
        // Its own style sheet, so that no style sheet of the page around it recolours it.
        m_text->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
        m_icon->setPixmap(IconUtil::icon(QStringLiteral("sync"), text, 40).pixmap(40, 40));
        m_badge->setPixmap(
            IconUtil::icon(QStringLiteral("right"), ToolkitTheme::color(ToolkitTheme::scheme().primary), 24)
                .pixmap(24, 24));
        m_text->setText(textFor(state));
        update();
    }
    // Empty while the overlay is not on screen, which includes a hidden page, because isVisible()
    // also depends on the parents.
    QString text() const { return isVisible() ? m_text->text() : QString(); }

    static QString textFor(int state)
    {
        // State 4 has no case of its own: it falls to the default and reads as refreshing, like
        // other positive numbers without a case. Zero and below give no text.
        switch (state) {
        case 1:
            return QStringLiteral("请在移动端确认登录");
        case 2:
            return QStringLiteral("正在登录...");
        case 3:
            return QStringLiteral("已过期，点我刷新");
        case 5:
            return QStringLiteral("刷新失败");
        default:
            return state < 0 || state == 0 ? QString() : QStringLiteral("正在刷新...");
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The veil is drawn one pixel inside the card with a radius one smaller, so the card's
        // outline stays uncovered and the corners run parallel. At 0.92 the code still shows
        // through faintly.
        QColor veil = QrCodeView::paper();
        veil.setAlphaF(0.92);
        p.setPen(Qt::NoPen);
        p.setBrush(veil);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), QrCodeView::kCornerRadius - 1,
            QrCodeView::kCornerRadius - 1);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Covers expired (3), refreshing (4) and failed (5), so a tap during a refresh starts a
        // new one. Taps in 1 and 2 do nothing, since a phone has already scanned the code and its
        // sign-in is under way.
        if (m_state >= 3 && event->button() == Qt::LeftButton && onTap) {
            onTap();
        }
    }

private:
    int m_state = 4;
    QString m_avatar;
    QLabel *m_icon = nullptr;
    QWidget *m_avatarSlot = nullptr;
    QPointer<NetworkImageView> m_avatarView;
    QLabel *m_badge = nullptr;
    QLabel *m_text = nullptr;
};

namespace {
QLineEdit *loginField(const QString &placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    // The hint suggests a digit keyboard to input methods; it does not filter what a hardware
    // keyboard types.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setMinimumHeight(44);
    field->setFont(ToolkitTheme::font(ToolkitTheme::data().bodyLarge));
    return field;
}

QPushButton *filledButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    ToolkitTheme::follow(button, [button] {
        const auto &s = ToolkitTheme::scheme();
        // The radius of 22 is half the minimum height of 44, which rounds the ends fully. The
        // colours are written into the style sheet as text, so it has to be built again when the
        // theme changes.
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                           "border-radius: 22px; font-weight: 600; padding: 0 16px; }")
                .arg(ToolkitTheme::color(s.primary).name(), ToolkitTheme::color(s.onPrimary).name()));
    });
    return button;
}

QPushButton *plainButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setMinimumHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Leaves the login page after a sign-in: closes it where it is a dialog or a pushed page, then
// shows the main page.
void goHome(QWidget *page)
{
    PageUtil::closePage(page);
    if (Navigator *navigator = Navigator::root()) {
        navigator->go(QStringLiteral("/"));
    }
}
} // namespace

RightLoginPage::RightLoginPage(QWidget *parent)
    : QWidget(parent)
    , m_configured(ApiConfig::current().isConfigured())
{
    setObjectName(QStringLiteral("RightLoginPage"));
    auto *column = new QVBoxLayout(this);
    // Little above, so that the page still fits a short window (1000 × 560); nothing below: the
    // login page keeps the gap under the panel.
    column->setContentsMargins(32, 8, 32, 0);
    m_pages = new QStackedWidget(this);
    if (!m_configured) {
        auto *note = ToolkitTheme::label(
            QStringLiteral("未配置服务器，只能以访客身份离线使用"), &ThemeData::bodyLarge,
            [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.8); }, this);
        note->setObjectName(QStringLiteral("notConfigured"));
        note->setAlignment(Qt::AlignCenter);
        column->addStretch(3);
        column->addWidget(note);
        column->addStretch(4);
        // m_pages is reset to null because pageIndex and setPageIndex test it. showEvent tests
        // m_configured and resizeEvent tests m_qrCard, so none of them reaches the widgets that
        // are not built without a server.
        delete m_pages;
        m_pages = nullptr;
        return;
    }
    // The order fixes the indices that setPageIndex takes: 0 is the QR page, 1 the code page.
    m_pages->addWidget(buildQrPage());
    m_pages->addWidget(buildCodePage());
    column->addWidget(m_pages, 1);
    m_timer = new ClockTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &ClockTimer::timeout, this, &RightLoginPage::tick);
}

RightLoginPage::~RightLoginPage()
{
    // A chain still waiting for a reply sees a newer generation and stops at its next step.
    ++m_generation;
}

QString RightLoginPage::qrText(const QString &tempToken)
{
    return QStringLiteral("请使用Tarnwick客户端扫码-") + tempToken;
}

QString RightLoginPage::errorText(const ErrorEntity &error)
{
    // The network error keeps its code but gets a wording of its own; other errors show the
    // message they carry.
    const QString message = error == ErrorEntity::networkUnavailable()
        ? QStringLiteral("网络不可用，请检查网络连接")
        : error.message;
    return QStringLiteral("error code = ") + QString::number(error.code) + QStringLiteral(", massage = ")
        + message;
}

QWidget *RightLoginPage::buildQrPage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto *card = new QWidget(page);
    card->setObjectName(QStringLiteral("qrCard"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setSpacing(8);
    auto *title = ToolkitTheme::label(
        QStringLiteral("扫码登录"), &ThemeData::titleLarge,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); }, card, 700);
    auto *hint = ToolkitTheme::label(
        QStringLiteral("请使用Tarnwick移动端扫描二维码"), &ThemeData::bodyMedium,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.6); }, card);
    title->setAlignment(Qt::AlignCenter);
    hint->setAlignment(Qt::AlignCenter);
    m_qr = new QrCodeView(card);
    // A child of the code view with the same geometry, so it covers the code and receives the
    // clicks there. The view has a fixed size, so the geometry needs no later update.
    m_overlay = new QrStateOverlay(m_qr);
    m_overlay->setGeometry(m_qr->rect());
    m_overlay->onTap = [this] { tapOverlay(); };
    cardColumn->addWidget(title);
    cardColumn->addWidget(hint);
    cardColumn->addSpacing(8);
    cardColumn->addWidget(m_qr, 0, Qt::AlignHCenter);
    // A small window shows no QR card; without a word the page would offer one button and an
    // empty space, so it says where the code went and what else to do.
    m_narrowNote = ToolkitTheme::label(
        QStringLiteral("窗口较窄，二维码未显示。放大窗口即可扫码登录，或使用其它登录方式"),
        &ThemeData::bodyMedium, [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant); },
        page);
    m_narrowNote->setObjectName(QStringLiteral("narrowNote"));
    m_narrowNote->setAlignment(Qt::AlignCenter);
    m_narrowNote->setWordWrap(true);
    m_qrCard = card;
    // Wider windows: the card in the free space, a little above its middle.
    m_qrArea = new QWidget(page);
    auto *qrColumn = new QVBoxLayout(m_qrArea);
    qrColumn->setContentsMargins(0, 0, 0, 0);
    qrColumn->addStretch(3);
    qrColumn->addWidget(card);
    qrColumn->addStretch(4);
    // Small windows: the greeting filling the space on a tiny window, the promotional picture on
    // a portrait one, nothing but the note on a landscape one.
    m_smallArea = new QWidget(page);
    auto *smallColumn = new QVBoxLayout(m_smallArea);
    smallColumn->setContentsMargins(0, 0, 0, 0);
    smallColumn->setSpacing(16);
    m_tinyWelcome = new WelcomeTextWidget(m_smallArea);
    m_tinyWelcome->setObjectName(QStringLiteral("tinyWelcome"));
    m_picture = new LoginPromotionPicture(LoginPromotionPicture::Shape::square, m_smallArea);
    smallColumn->addStretch(1);
    smallColumn->addWidget(m_tinyWelcome);
    // With 100 against the two stretches of 1, the picture takes nearly all the free height when
    // it is visible. When it is hidden, the equal stretches centre what is left.
    smallColumn->addWidget(m_picture, 100);
    smallColumn->addWidget(m_narrowNote);
    smallColumn->addStretch(1);
    m_smallArea->hide();
    column->addWidget(m_qrArea, 1);
    column->addWidget(m_smallArea, 1);
    auto *other = plainButton(QStringLiteral("其它登录方式"), page);
    other->setObjectName(QStringLiteral("otherWay"));
    connect(other, &QPushButton::clicked, this, [this] { setPageIndex(1); });
    column->addWidget(other, 0, Qt::AlignHCenter);
    setQrState(4);
    return page;
}

QWidget *RightLoginPage::buildCodePage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    m_phone = loginField(QStringLiteral("手机号"), page);
    m_phone->setObjectName(QStringLiteral("phone"));
    m_code = loginField(QStringLiteral("验证码"), page);
    m_code->setObjectName(QStringLiteral("code"));
    m_codeButton = plainButton(QStringLiteral("获取验证码"), page);
    m_codeButton->setObjectName(QStringLiteral("getCode"));
    m_codeButton->setMinimumWidth(110);
    auto *login = filledButton(QStringLiteral("验证码登录"), page);
    login->setObjectName(QStringLiteral("codeLogin"));
    auto *back = plainButton(QStringLiteral("返回"), page);
    back->setObjectName(QStringLiteral("back"));
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_code, 1);
    codeRow->addWidget(m_codeButton);
    column->addStretch(2);
    column->addWidget(m_phone);
    column->addSpacing(16);
    column->addLayout(codeRow);
    column->addSpacing(16);
    column->addWidget(login);
    column->addStretch(4);
    column->addWidget(back, 0, Qt::AlignHCenter);
    // Return asks for the code and moves the focus at once, without waiting for the reply, because
    // getVerifyCode gives control back at its first co_await.
    connect(m_phone, &QLineEdit::returnPressed, this, [this] {
        getVerifyCode();
        m_code->setFocus();
    });
    connect(m_code, &QLineEdit::returnPressed, m_code, &QWidget::clearFocus);
    connect(m_codeButton, &QPushButton::clicked, this, [this] { getVerifyCode(); });
    connect(login, &QPushButton::clicked, this, [this] { pressCodeLogin(); });
    connect(back, &QPushButton::clicked, this, [this] { setPageIndex(0); });
    return page;
}

int RightLoginPage::pageIndex() const
{
    return m_pages ? m_pages->currentIndex() : 0;
}

void RightLoginPage::setPageIndex(int index)
{
    if (m_pages) {
        m_pages->setCurrentIndex(index);
    }
}

void RightLoginPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the page again after it was hidden does not start another chain. m_started also
    // tells resizeEvent that the first request has been scheduled.
    if (m_configured && !m_started) {
        m_started = true;
        // After the first frame: the page shows "正在刷新..." before the first request.
        QTimer::singleShot(0, this, [this] { refreshQr(); });
    }
}

void RightLoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_qrCard) {
        return;
    }
    // A small window shows no QR card and asks nothing for one (a running chain stops at its
    // next step). Once the window is wide enough again the card comes back with a fresh code.
    const bool small = Responsive::isSmall(this);
    // True only on the step from small to wider, so resizing among wider sizes asks for no new
    // code. Before the first show m_started is false, and the request is left to showEvent.
    const bool widened = m_small && !small;
    m_small = small;
    m_qrArea->setVisible(!small);
    m_smallArea->setVisible(small);
    m_tinyWelcome->setVisible(Responsive::isOutsideScreen(this));
    m_picture->setVisible(!Responsive::isOutsideScreen(this) && Responsive::isPortrait(this));
    if (widened && m_started) {
        setQrState(4);
        refreshQr();
    }
}

void RightLoginPage::setQrState(int state)
{
    m_qrState = state;
    if (m_overlay) {
        m_overlay->apply(state, m_scanAvatar);
    }
}

void RightLoginPage::tapOverlay()
{
    setQrState(4);
    refreshQr();
}

QCoro::Task<void> RightLoginPage::refreshQr()
{
    // Returning before the generation changes is enough on a small window: a running poll makes
    // the same check at its next step and stops by itself.
    if (Responsive::isSmall(this)) {
        co_return;
    }
    QPointer<RightLoginPage> self(this);
    const quint64 generation = ++m_generation;
    const auto reply = co_await DioManager::instance().request<TempTokenEntity>(
        ApiMethod::GET, QStringLiteral("/account/pcGetTempToken"));
    // self is tested first, because m_generation cannot be read once the page is destroyed. A
    // different generation means a newer refresh owns the page, so this reply is dropped, an error
    // included.
    if (!self || generation != m_generation) {
        co_return;
    }
    if (!reply.isSuccess()) {
        ToastUtil::showError(errorText(reply.toError()));
        setQrState(5);
        co_return;
    }
    m_tempToken = reply.data->tempToken;
    // A new code has not been scanned: whoever scanned the previous one is not its scanner.
    m_scanUserId = -1;
    m_scanAvatar.clear();
    m_qr->setText(qrText(m_tempToken));
    setQrState(0);
    co_await refreshQrState(generation);
}

// Polls the token's state until the chain ends: after a login attempt in state 2, or at once in a
// state other than 0, 1 and 2, such as expired (3), where the overlay then waits for a tap. The
// loop condition is tested again after each delay, so a page closed or a code renewed meanwhile
// sends no further request.
QCoro::Task<void> RightLoginPage::refreshQrState(quint64 generation)
{
    QPointer<RightLoginPage> self(this);
    int failures = 0;
    while (self && generation == m_generation) {
        if (Responsive::isSmall(this)) {
            co_return;
        }
        DioManager::RequestArgs<ScanStateEntity> args { .data = { { "tempToken", m_tempToken } } };
        const auto reply = co_await DioManager::instance().request<ScanStateEntity>(
            ApiMethod::POST, QStringLiteral("/account/getScanState"), args);
        if (!self || generation != m_generation) {
            co_return;
        }
        if (!reply.isSuccess()) {
            // The state and the code stay; the next request waits longer after each failure,
            // so a server that fails fast is not asked in a tight loop.
            ToastUtil::showError(errorText(reply.toError()));
            ++failures;
            // The wait doubles with the count: 2 intervals after the first failure, 4 after the
            // second, 8 after the third and 32 from the fifth on, each held to kMaxBackoffMs. The
            // limit of 5 also keeps the shift in range however many failures follow one another.
            co_await ClockDelay { qMin(kMaxBackoffMs, kPollIntervalMs << qMin(failures, 5)) };
            continue;
        }
        failures = 0;
        const ScanStateEntity &scan = *reply.data;
        // The scanner is stored before setQrState, which passes the avatar on to the overlay.
        // State 2 still uses the values kept from state 1.
        if (scan.resultTempTokenState == 1) {
            m_scanUserId = scan.resultUserId;
            m_scanAvatar = scan.resultAvatar;
        }
        setQrState(static_cast<int>(scan.resultTempTokenState));
        if (scan.resultTempTokenState == 2) {
            co_await tempTokenLogin(generation);
            co_return;
        }
        if (scan.resultTempTokenState != 0 && scan.resultTempTokenState != 1) {
            co_return;
        }
        co_await ClockDelay { kPollIntervalMs };
    }
}

QCoro::Task<void> RightLoginPage::tempTokenLogin(quint64 generation)
{
    if (Responsive::isSmall(this)) {
        ToastUtil::showError(QStringLiteral("仅支持PC或平板"));
        co_return;
    }
    QPointer<RightLoginPage> self(this);
    ToastUtil::show(QStringLiteral("正在登录..."));
    // The server takes the user from the confirmed token; the id is sent as the phone reported it.
    DioManager::RequestArgs<LoginResultEntity> args { .data
        = { { "userId", m_scanUserId }, { "tempToken", m_tempToken } } };
    const auto reply = co_await DioManager::instance().request<LoginResultEntity>(
        ApiMethod::POST, QStringLiteral("/account/tempTokenLogin"), args);
    if (!reply.isSuccess()) {
        ToastUtil::dismiss();
        // The progress toast goes away in either case, but the error message and the new code are
        // for the chain that is still current. refreshQr is started without waiting for it; it
        // takes a new generation, and this chain ends with the return.
        if (self && generation == m_generation) {
            ToastUtil::showError(errorText(reply.toError()));
            refreshQr();
        }
        co_return;
    }
    // The user confirmed on the phone: the sign-in completes even when the page closed meanwhile.
    SignInCompletion::Options options { QStringLiteral("登录成功"), true };
    const bool signedIn = co_await SignInCompletion::complete(*reply.data, options);
    if (signedIn && self) {
        goHome(self);
    }
}

QCoro::Task<void> RightLoginPage::getVerifyCode()
{
    const QString phone = m_phone->text();
    if (phone.isEmpty()) {
        ToastUtil::showWarning(QStringLiteral("手机号不能为空"));
        co_return;
    }
    if (phone.size() != 11) {
        ToastUtil::showWarning(QStringLiteral("请输入正确的11位手机号"));
        co_return;
    }
    // The countdown starts after the server's success, so a failed request may be repeated at
    // once, while a sent code holds back the next request for about 60 seconds.
    if (m_countdown > 0) {
        ToastUtil::showInfo(QString::number(m_countdown) + QStringLiteral("s后再试"));
        co_return;
    }
    QPointer<RightLoginPage> self(this);
    ToastUtil::show(QStringLiteral("正在获取验证码..."));
    DioManager::RequestArgs<NoData> args { .data = { { "phone", phone }, { "codeType", 1 } } };
    const auto reply = co_await DioManager::instance().request<NoData>(
        ApiMethod::POST, QStringLiteral("/account/getVerifyCode"), args);
    ToastUtil::dismiss();
    if (!reply.isSuccess()) {
        ToastUtil::showError(errorText(reply.toError()));
        co_return;
    }
    ToastUtil::showSuccess(QStringLiteral("验证码已发送"));
    // The toasts above need no page, but what follows touches its members, so this check must come
    // before them.
    if (!self) {
        co_return;
    }
    m_countdown = 60;
    m_codeButton->setText(QStringLiteral("60s"));
    m_timer->start();
    m_code->setFocus();
}

void RightLoginPage::tick()
{
    if (m_countdown <= 0) {
        m_timer->stop();
        return;
    }
    // From 60 the first tick shows 59s; the tick that reaches 0 gives the button its own text
    // back, and the one after that stops the timer.
    --m_countdown;
    m_codeButton->setText(
        m_countdown > 0 ? QString::number(m_countdown) + QStringLiteral("s") : QStringLiteral("获取验证码"));
}

QCoro::Task<void> RightLoginPage::pressCodeLogin()
{
    if (m_code->text().isEmpty()) {
        ToastUtil::showWarning(QStringLiteral("验证码不能为空"));
        co_return;
    }
    ToastUtil::show(QStringLiteral("验证中，请稍候..."));
    // needCheck is 1 on this first attempt; the dialog in startLogin repeats the call with 0.
    co_await startLogin(m_phone->text(), m_code->text(), 1);
}

// The phone and the code are taken by value, so they outlast the suspension and can be copied into
// the dialog's callback, whatever is typed in the fields meanwhile.
QCoro::Task<void> RightLoginPage::startLogin(QString phone, QString code, int needCheck)
{
    QPointer<RightLoginPage> self(this);
    ToastUtil::show(QStringLiteral("正在登录..."));
    DioManager::RequestArgs<LoginResultEntity> args { .data
        = { { "needCheck", needCheck }, { "phone", phone }, { "code", code } } };
    const auto reply = co_await DioManager::instance().request<LoginResultEntity>(
        ApiMethod::POST, QStringLiteral("/account/verifyCode"), args);
    if (!reply.isSuccess()) {
        ToastUtil::dismiss();
        const ErrorEntity error = reply.toError();
        // Code 20117 leads to a question instead of an error toast: on confirmation the same phone
        // and code are sent again with needCheck 0. The callback checks self because the page may
        // be gone by the time the user answers. If it is already gone here, there is no parent for
        // the dialog and the error shows as a toast.
        if (error.code == 20117 && self) {
            SimpleDialogOptions options;
            options.okText = QStringLiteral("注册");
            options.cancelText = QStringLiteral("取消");
            options.onOk = [self, phone, code] {
                if (self) {
                    self->startLogin(phone, code, 0);
                }
            };
            DialogUtil::showSimpleDialog(this, error.message, QStringLiteral("温馨提示"), options);
        } else {
            ToastUtil::showError(errorText(error));
        }
        co_return;
    }
    const LoginResultEntity &result = *reply.data;
    SignInCompletion::Options options;
    // Type 1 is announced as a registration and type 0 as a sign-in; another type passes an empty
    // text. The welcome pages are marked for type 0 alone.
    options.toast = result.type == 1 ? QStringLiteral("注册成功")
        : result.type == 0           ? QStringLiteral("登录成功")
                                     : QString();
    options.markWelcomePages = result.type == 0;
    const bool signedIn = co_await SignInCompletion::complete(result, options);
    if (signedIn && self) {
        goHome(self);
    }
}

} // namespace tarnwick
