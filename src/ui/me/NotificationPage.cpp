/*
 * Builds an explanatory card and two collapsible sections of numbered steps, then asks the server
 * for a bind code. The current step of each section and the code are the page's state; follow()
 * copies them into the widgets and has to run after any of them changes. The code arrives through
 * a coroutine that may finish after the page is gone. The buttons copy the code, request a test
 * message, or open the messenger once the desktop reports a handler for its scheme.
 */
#include "ui/me/NotificationPage.h"

#include "core/base/LogUtil.h"
#include "core/net/DioManager.h"
#include "core/net/GetBindCodeEntity.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/toolkit/NetworkImageView.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/SurfaceFrame.h"
#include "ui/toolkit/TapRow.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/UrlUtil.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace tarnwick {

namespace {

// Serves both as the step's title while the page is built and as the front part of
// bindStepTitle().
const QString kBindStepPrefix = QStringLiteral("向公众号发送绑定码：");

QPushButton *notificationButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// What the API client's failure says; an offline device gets a word of its own rather than
// silence.
QString notificationErrorText(int code, const QString &message)
{
    // Only a 404 without a message is reworded; a 404 that carries text, like any other failure,
    // shows that text unchanged.
    if (code == 404 && message.isEmpty()) {
        return QStringLiteral("网络连接不可用，请检查网络后重试");
    }
    return message;
}

} // namespace

NotificationPage::NotificationPage(QWidget *parent)
    : MeScrollPage(QStringLiteral("NotificationPage"), QStringLiteral("通知提醒设置"), parent)
{
    PageUtil::closeOnSignOut(this);
    const auto onPrimary = [] { return ToolkitTheme::color(ToolkitTheme::scheme().onPrimary); };
    auto *why = new SurfaceFrame(
        HarmonyRectangleBorder(12), [] { return ToolkitTheme::color(ToolkitTheme::scheme().primary); },
        columnWidget());
    auto *whyColumn = new QVBoxLayout(why);
    whyColumn->setContentsMargins(16, 14, 16, 14);
    whyColumn->setSpacing(8);
    whyColumn->addWidget(ToolkitTheme::label(
        QStringLiteral("为什么要设置这些？"), &ThemeData::titleMedium, onPrimary, why, 700));
    whyColumn->addWidget(ToolkitTheme::label(
        QStringLiteral(
            "大多数手机系统为了防止打扰用户，会默认将通知设置为静音，有些手机甚至会直接屏蔽，这严重影响了提醒"
            "功能的使用。"
            "如果您想要使用提醒功能，请您按照下方提示打开APP通知功能，或者绑定微信公众号，使用微信提醒。"),
        &ThemeData::bodyMedium, onPrimary, why));
    column()->insertWidget(column()->count() - 1, why);
    addGap(16);

    // A collapsible section of steps, collapsed at first; each step's content shows only while it
    // is the current step of its section.
    const auto section = [this](const QString &title, QWidget *&body, QList<QLabel *> &titles,
                             QList<QWidget *> &contents, const QStringList &stepTitles,
                             const std::function<void(int)> &choose) {
        // `body` refers to one of the page's members, so this assignment is what later lets the
        // expand setters and wechatExpanded() reach the section.
        body = new QWidget(columnWidget());
        body->setVisible(false);
        QWidget *toggled = body;
        // isVisibleTo(this) ignores whether the page itself is on screen. isVisible() would report
        // false for an open section on a hidden page, and a tap would then fail to collapse it.
        addRow(QString(), title, nullptr, true,
            [this, toggled] { toggled->setVisible(!toggled->isVisibleTo(this)); });
        auto *steps = new QVBoxLayout(body);
        steps->setContentsMargins(8, 0, 0, 8);
        steps->setSpacing(6);
        for (int i = 0; i < stepTitles.size(); ++i) {
            // `choose` and `i` are captured by copy because the tap comes long after this lambda
            // has returned.
            auto *stepRow = new TapRow([choose, i] { choose(i); }, body);
            stepRow->setMinimumHeight(36);
            auto *h = new QHBoxLayout(stepRow);
            h->setContentsMargins(0, 0, 0, 0);
            auto *badge = ToolkitTheme::label(
                QString::number(i + 1), &ThemeData::labelLarge,
                [] { return ToolkitTheme::color(ToolkitTheme::scheme().onPrimary); }, stepRow, 700);
            badge->setAlignment(Qt::AlignCenter);
            badge->setFixedSize(24, 24);
            // The style sheet contains a literal colour name, so it has to be composed again for
            // another theme. The radius of 12 is half the fixed side of 24, which makes the badge
            // a circle.
            ToolkitTheme::follow(badge, [badge] {
                badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; }")
                                         .arg(ToolkitTheme::color(ToolkitTheme::scheme().primary).name()));
            });
            h->addWidget(badge);
            auto *label = ToolkitTheme::label(
                stepTitles.at(i), &ThemeData::bodyLarge,
                [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); }, stepRow);
            h->addWidget(label, 1);
            // Titles and contents are appended once per pass, so the same index means the same
            // step in both lists; follow() and the code below rely on that.
            titles.append(label);
            steps->addWidget(stepRow);
            auto *content = new QWidget(body);
            auto *v = new QVBoxLayout(content);
            v->setContentsMargins(32, 0, 0, 8);
            contents.append(content);
            steps->addWidget(content);
        }
        // Inserted after addRow has placed the heading, so the body opens directly beneath its own
        // row.
        column()->insertWidget(column()->count() - 1, body);
    };

    // Has to run before the pictures and buttons are added, since it creates the content widgets
    // that m_wechatContents.at(0) to at(2) return.
    section(QStringLiteral("1.微信提醒（推荐）"), m_wechatBody, m_wechatTitles, m_wechatContents,
        { QStringLiteral("关注微信公众号『Tarnwick』"), kBindStepPrefix, QStringLiteral("绑定完成") },
        [this](int i) { setWechatStep(i); });
    // Steps count from 0 here but from 1 in the object names: step 0 gives wechatStepPicture1 and
    // step 2 gives wechatStepPicture3. Step 1 gets the copy button instead of a picture.
    for (const auto &[step, picture] :
        { std::pair<int, const char *> { 0, "ic_notification_wechat_step_1.svg" },
            std::pair<int, const char *> { 2, "ic_notification_wechat_step_3.svg" } }) {
        auto *view = new NetworkImageView(QStringLiteral("assets/images/") + QString::fromLatin1(picture),
            QSize(360, 200), 12, m_wechatContents.at(step));
        view->setObjectName(QStringLiteral("wechatStepPicture%1").arg(step + 1));
        m_wechatContents.at(step)->layout()->addWidget(view);
    }
    auto *copy = notificationButton(QStringLiteral("复制绑定码"), m_wechatContents.at(1));
    copy->setObjectName(QStringLiteral("copyBindCode"));
    connect(copy, &QPushButton::clicked, this, &NotificationPage::copyBindCode);
    m_wechatContents.at(1)->layout()->addWidget(copy);
    auto *jump = notificationButton(QStringLiteral("跳转到微信"), m_wechatContents.at(2));
    jump->setObjectName(QStringLiteral("openMessenger"));
    connect(jump, &QPushButton::clicked, this, &NotificationPage::openMessenger);
    m_wechatContents.at(2)->layout()->addWidget(jump);

    addGap(8);
    section(QStringLiteral("2.系统通知"), m_systemBody, m_systemTitles, m_systemContents,
        { QStringLiteral("若提醒异常，请到系统设置中开启通知"), QStringLiteral("测试消息") },
        [this](int i) { setSystemStep(i); });
    auto *note = ToolkitTheme::label(
        QStringLiteral("注意：若您点击『发送测试消息』后10秒仍未收到消息或收到消息但没有声音和震动，请到系统"
                       "设置中检查是否已经打开了通知权限。"),
        &ThemeData::bodySmall, [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.6); },
        m_systemContents.at(1));
    m_systemContents.at(1)->layout()->addWidget(note);
    auto *test = notificationButton(QStringLiteral("向我发送测试通知"), m_systemContents.at(1));
    test->setObjectName(QStringLiteral("sendTestMessage"));
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(test, &QPushButton::clicked, this, [this] { sendTestMessage(); });
    m_systemContents.at(1)->layout()->addWidget(test);

    // Hides the contents of the steps that are not current before the page is first shown; with
    // the initial values that leaves the second messenger step and the first system step.
    follow();
    // After the first frame, as the page appears.
    QTimer::singleShot(0, this, [this] { loadBindCode(); });
}

bool NotificationPage::wechatExpanded() const
{
    // Answers whether the section is open even while the page itself is hidden.
    return m_wechatBody->isVisibleTo(this);
}

void NotificationPage::setWechatExpanded(bool expanded)
{
    m_wechatBody->setVisible(expanded);
}

void NotificationPage::setSystemExpanded(bool expanded)
{
    m_systemBody->setVisible(expanded);
}

// Steps count from 0. A value that matches no step leaves every content of the section hidden.
void NotificationPage::setWechatStep(int step)
{
    m_wechatStep = step;
    follow();
}

void NotificationPage::setSystemStep(int step)
{
    m_systemStep = step;
    follow();
}

// Until the code has arrived this is the prefix alone.
QString NotificationPage::bindStepTitle() const
{
    return kBindStepPrefix + m_bindCode;
}

void NotificationPage::follow()
{
    // Index 1 is the bind-code step, the only title that changes after construction.
    m_wechatTitles.at(1)->setText(bindStepTitle());
    for (int i = 0; i < m_wechatContents.size(); ++i) {
        m_wechatContents.at(i)->setVisible(i == m_wechatStep);
    }
    for (int i = 0; i < m_systemContents.size(); ++i) {
        m_systemContents.at(i)->setVisible(i == m_systemStep);
    }
}

QCoro::Task<void> NotificationPage::loadBindCode()
{
    // The page can be destroyed while the request is pending. The guarded pointer then becomes
    // null, and it is checked after the await before any member is touched.
    QPointer<NotificationPage> self(this);
    const QString path = QStringLiteral("/console/getBindCode");
    const auto reply = co_await DioManager::instance().request<GetBindCodeEntity>(ApiMethod::GET, path);
    if (!self) {
        co_return;
    }
    // A successful reply may still lack data, so both are tested before the dereference. On
    // failure m_bindCode keeps its value and the title stays as it was.
    if (!reply.isSuccess() || !reply.data) {
        ToastUtil::showError(notificationErrorText(reply.code, reply.message));
        co_return;
    }
    m_bindCode = reply.data->userBindId;
    follow();
}

void NotificationPage::copyBindCode()
{
    QApplication::clipboard()->setText(m_bindCode);
    ToastUtil::showSuccess(QStringLiteral("已复制“") + m_bindCode + QStringLiteral("”到剪切板"));
}

// Uses no member after the await, so unlike loadBindCode() it needs no guard against the page
// closing in the meantime.
QCoro::Task<void> NotificationPage::sendTestMessage()
{
    DioManager::RequestArgs<NoData> args { .params = { { "isDebug", false } } };
    const auto reply = co_await DioManager::instance().request<NoData>(
        ApiMethod::GET, QStringLiteral("/console/sendTestMsg"), args);
    if (reply.isSuccess()) {
        ToastUtil::showInfo(QStringLiteral("发送成功"));
    } else {
        ToastUtil::showError(notificationErrorText(reply.code, reply.message));
    }
}

void NotificationPage::openMessenger()
{
    // Only when a handler of the messenger's scheme is registered with the desktop; otherwise the
    // system would offer to search for one or open nothing at all.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Without this tool the handler cannot be looked up, so the case is reported just like a
    // missing messenger.
    if (xdgMime.isEmpty()) {
        ToastUtil::showError(QStringLiteral("跳转微信失败，请检查是否已安装微信"));
        return;
    }
    // The page is the parent, so a lookup still running when the page closes is destroyed with it.
    auto *query = new QProcess(this);
    connect(query, &QProcess::finished, this, [query] {
        // xdg-mime prints the handler's desktop entry, and nothing when there is none. A clean
        // exit with blank output therefore still counts as not registered.
        const bool registered = query->exitStatus() == QProcess::NormalExit && query->exitCode() == 0
            && !query->readAllStandardOutput().trimmed().isEmpty();
        query->deleteLater();
        if (!registered || !UrlUtil::open(QUrl(kMessengerScheme))) {
            ToastUtil::showError(QStringLiteral("跳转微信失败，请检查是否已安装微信"));
        }
    });
    connect(query, &QProcess::errorOccurred, this, [query](QProcess::ProcessError error) {
        // A process that never started does not emit finished, so it is cleaned up and reported
        // here. A crash emits both signals and is left to the handler above, which keeps the
        // message from appearing twice.
        if (error == QProcess::FailedToStart) {
            query->deleteLater();
            ToastUtil::showError(QStringLiteral("跳转微信失败，请检查是否已安装微信"));
        }
    });
    // Started only after both handlers are connected, so that a failure raised during start() is
    // not missed.
    query->start(xdgMime,
        { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/weixin") });
}

} // namespace tarnwick
