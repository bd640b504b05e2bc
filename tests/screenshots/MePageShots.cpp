// Pictures of the me page and the pages it opens, their sheets, and the welcome pages.
#include "ScreenshotRegistry.h"

#include "ui/me/GlobalSettingPage.h"
#include "ui/me/NotificationPage.h"
#include "ui/me/WelcomePage4.h"
#include "ui/me/WelcomePage7.h"
#include "ui/me/WelcomePage8.h"
#include "ui/me/WelcomeWidget.h"
#include "ui/toolkit/PageUtil.h"

namespace tarnwick::shots {

namespace {

std::function<void(ShotContext &)> mePageRoute(const QString &routeName)
{
    return [routeName](ShotContext &c) { PageUtil::openPage(c.page(), routeName); };
}

// A welcome page over the whole window, as the root route shows it on a first start.
std::function<void(ShotContext &)> welcomePage(int n, std::function<void(QWidget *)> prepare = {})
{
    return [n, prepare](ShotContext &c) {
        QWidget *page = nullptr;
        switch (n) {
        case 4:
            page = new WelcomePage4;
            break;
        case 7:
            page = new WelcomePage7;
            break;
        case 8:
            page = new WelcomePage8;
            break;
        default:
            page = WelcomeWidget::page(n);
            break;
        }
        page->setAutoFillBackground(true);
        c.place(page, c.page()->rect());
        if (prepare) {
            prepare(page);
        }
    };
}

// The global settings page with one of its preview sheets open.
std::function<void(ShotContext &)> settingSheet(const QString &row)
{
    return [row](ShotContext &c) {
        auto *page = new GlobalSettingPage;
        page->setAutoFillBackground(true);
        c.place(page, c.page()->rect());
        page->tapRow(row);
    };
}

// The notification page with both of its step sections open.
void notificationStepsOpen(ShotContext &c)
{
    auto *page = new NotificationPage;
    page->setAutoFillBackground(true);
    c.place(page, c.page()->rect());
    page->setWechatExpanded(true);
    page->setWechatStep(0);
    page->setSystemExpanded(true);
    page->setSystemStep(1);
}

} // namespace

std::vector<Shot> mePageShots()
{
    const QSize wide(1280, 800);
    const QSize narrow(700, 800);
    std::vector<Shot> shots;
    const QList<std::pair<QString, QString>> routes { { QStringLiteral("mepage"), QStringLiteral("MePage") },
        { QStringLiteral("globalsettingpage"), QStringLiteral("GlobalSettingPage") },
        { QStringLiteral("themepage"), QStringLiteral("ThemePage") },
        { QStringLiteral("notificationpage"), QStringLiteral("NotificationPage") },
        { QStringLiteral("aboutpage"), QStringLiteral("AboutPage") },
        { QStringLiteral("helppage"), QStringLiteral("HelpPage") },
        { QStringLiteral("multiplatformpage"), QStringLiteral("MultiPlatformPage") } };
    for (const auto &[route, page] : routes) {
        const Screen screen { mePageRoute(route), page };
        shots.push_back({ QStringLiteral("me-") + route, screen });
        shots.push_back({ QStringLiteral("dark-me-") + route, screen, wide, true });
        shots.push_back({ QStringLiteral("narrow-me-") + route, screen, narrow });
    }
    const Screen steps { notificationStepsOpen, QStringLiteral("NotificationPage") };
    shots.push_back({ QStringLiteral("me-notification-steps"), steps });
    shots.push_back({ QStringLiteral("dark-me-notification-steps"), steps, wide, true });
    shots.push_back({ QStringLiteral("me-setting-font-sheet"),
        { settingSheet(QStringLiteral("字体")), QStringLiteral("sheetFrame") } });
    shots.push_back({ QStringLiteral("dark-me-setting-size-sheet"),
        { settingSheet(QStringLiteral("字号")), QStringLiteral("sheetFrame") }, wide, true });
    const auto markSome7 = [](QWidget *page) {
        auto *p = static_cast<WelcomePage7 *>(page);
        p->toggle(0);
        p->toggle(4);
    };
    const auto markSome8 = [](QWidget *page) {
        auto *p = static_cast<WelcomePage8 *>(page);
        p->toggle(1);
        p->toggle(6);
    };
    for (int n : { 1, 2, 3, 4 }) {
        const Screen screen { welcomePage(n), QStringLiteral("WelcomePage%1").arg(n) };
        shots.push_back({ QStringLiteral("welcome-%1").arg(n), screen });
        shots.push_back({ QStringLiteral("dark-welcome-%1").arg(n), screen, wide, true });
    }
    shots.push_back({ QStringLiteral("narrow-welcome-4"), { welcomePage(4), QStringLiteral("WelcomePage4") }, narrow });
    const Screen seventh { welcomePage(7, markSome7), QStringLiteral("WelcomePage7") };
    const Screen eighth { welcomePage(8, markSome8), QStringLiteral("WelcomePage8") };
    shots.push_back({ QStringLiteral("welcome-7"), seventh });
    shots.push_back({ QStringLiteral("dark-welcome-7"), seventh, wide, true });
    shots.push_back({ QStringLiteral("narrow-welcome-7"), seventh, narrow });
    shots.push_back({ QStringLiteral("welcome-8"), eighth });
    shots.push_back({ QStringLiteral("dark-welcome-8"), eighth, wide, true });
    shots.push_back({ QStringLiteral("narrow-welcome-8"), eighth, narrow });
    return shots;
}

} // namespace tarnwick::shots
