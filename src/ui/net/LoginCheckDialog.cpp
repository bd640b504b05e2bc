#include "ui/net/LoginCheckDialog.h"

#include "core/account/UserInfo.h"
#include "core/base/ProviderContainer.h"
#include "core/net/LoginCheckUtil.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/RouteTable.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ModalHost.h"

#include <QPointer>

namespace tarnwick {

namespace {
// Waits, while the sign-in page is open, for the sign-in that "去登录" led to; runs the action
// once if it comes. Owned by the asking view, so the action never outlives it.
class LoginSuccessWatch : public QObject
{
public:
    LoginSuccessWatch(QWidget *context, Navigator *navigator, QString loginPath, std::function<void()> action)
        : QObject(context)
        , m_loginPath(std::move(loginPath))
        , m_action(std::move(action))
    {
        UserInfoNotifier &user = globalProviderContainer().read(userInfoProvider);
        connect(&user, &NotifierBase::changed, this, [this, &user] {
            if (user.value().isLogin()) {
                finish(true);
            }
        });
        connect(navigator, &Navigator::routeChanged, this, [this](const QString &path) {
            if (path != m_loginPath) {
                finish(LoginCheckUtil::isLogin());
            }
        });
    }

private:
    void finish(bool signedIn)
    {
        if (m_done) {
            return;
        }
        m_done = true;
        deleteLater();
        if (signedIn && m_action) {
            m_action();
        }
    }

    QString m_loginPath;
    std::function<void()> m_action;
    bool m_done = false;
};

// Closes the cards open over the window's pages (the one that asked, a 我的 card, a sheet),
// newest first, each as Escape would: one that keeps unsaved input asks about it and stays.
// Whether none is left open.
bool closeCards(QWidget *window)
{
    ModalHost *host = ModalHost::of(window);
    const QList<ModalLayer *> open = host ? host->layers() : QList<ModalLayer *>();
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        if ((*it)->isOpen() && !(*it)->requestDismiss()) {
            return false;
        }
    }
    return true;
}

void openLoginPage(const QPointer<QWidget> &context, const std::function<void()> &onLoginSuccess)
{
    Navigator *navigator = Navigator::root();
    const RouteDef *login
        = navigator ? navigator->findByName(RouteTable::nameOf(QStringLiteral("LoginPage"))) : nullptr;
    // The sign-in page is a page of the window, under every card: pushed beneath an open one, it
    // would come up dimmed behind it, and the keys would still go to the card.
    if (!login || !closeCards(navigator->window()) || !navigator->pushNamed(login->name)) {
        return;
    }
    if (onLoginSuccess && context) {
        new LoginSuccessWatch(context, navigator, login->path, onLoginSuccess);
    }
}
} // namespace

bool LoginCheckDialog::checkLogin(QWidget *context, const QString &featureName, const QString &description,
    std::function<void()> onLoginSuccess)
{
    if (LoginCheckUtil::isLogin()) {
        return true;
    }
    SimpleDialogOptions options;
    options.okText = QStringLiteral("去登录");
    options.cancelText = QStringLiteral("暂不登录");
    options.subContent
        = description.isEmpty() ? QStringLiteral("登录后可以享受数据同步、云端备份等更多功能") : description;
    options.onOk = [context = QPointer<QWidget>(context), onLoginSuccess = std::move(onLoginSuccess)] {
        openLoginPage(context, onLoginSuccess);
    };
    DialogUtil::showSimpleDialog(
        context, featureName + QStringLiteral("需要登录后才能使用"), QStringLiteral("需要登录"), options);
    return false;
}

bool LoginCheckDialog::checkLoginForStats(QWidget *context)
{
    return checkLogin(
        context, QStringLiteral("统计功能"), QStringLiteral("登录后可以查看详细的使用统计和数据分析"));
}

bool LoginCheckDialog::checkLoginForFocusHistory(QWidget *context, std::function<void()> onLoginSuccess)
{
    return checkLogin(context, QStringLiteral("专注历史"),
        QStringLiteral("登录后即可同步各设备的专注记录并查看完整历史列表"), std::move(onLoginSuccess));
}

} // namespace tarnwick
