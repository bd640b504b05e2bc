// Pictures of the me page and the pages it opens, their sheets, and the welcome pages.
#include "ScreenshotRegistry.h"
#include "ScreenshotSeed.h"

#include "core/account/UserInfo.h"
#include "core/base/ProviderContainer.h"
#include "ui/account/AvatarView.h"

#include "ui/me/GlobalSettingPage.h"
#include "ui/me/NotificationPage.h"
#include "ui/me/WelcomePage4.h"
#include "ui/me/WelcomePage7.h"
#include "ui/me/WelcomePage8.h"
#include "ui/me/WelcomeWidget.h"
#include "ui/toolkit/PageUtil.h"

namespace tarnwick::shots {

namespace {

// The route name is captured by value, because the caller's string belongs to a loop variable that
// is gone by the time the picture is taken. Nothing opens until the returned function runs.
std::function<void(ShotContext &)> mePageRoute(const QString &routeName)
{
    return [routeName](ShotContext &c) { PageUtil::openPage(c.page(), routeName); };
}

// A welcome page over the whole window, as the root route shows it on a first start.
std::function<void(ShotContext &)> welcomePage(int n, std::function<void(QWidget *)> prepare = {})
{
    // The page is built inside the returned function, so every taking gets a new widget, even
    // where light, dark and narrow pictures share one Screen.
    return [n, prepare](ShotContext &c) {
        QWidget *page = nullptr;
        switch (n) {
        case 4:
            // Cases 7 and 8 must build exactly these types, since the preparing functions in
            // mePageShots cast the widget back without a check.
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
        // A child widget paints no background of its own by default, so without this the page
        // underneath would show through.
        page->setAutoFillBackground(true);
        c.place(page, c.page()->rect());
        // Pages without preparation carry an empty function, and calling that would throw. The
        // preparation runs after the page has been placed.
        if (prepare) {
            prepare(page);
        }
    };
}

// The me page of a signed-in seed user who donated, with the server's note, in memory only (the
// profile's stored sign-in stays a guest's); `avatar` is the picture's address.
std::function<void(ShotContext &)> signedInMePage(const QString &avatar)
{
    return [avatar](ShotContext &c) {
        // Starting from the signed-out user leaves every field not set below at its signed-out
        // value.
        UserInfo user = UserInfo::signedOut();
        user.userId = 20250309;
        user.token = QStringLiteral("screenshot-token");
        user.username = QStringLiteral("林小满");
        user.avatar = avatar;
        user.isSeedUser = true;
        user.isDonateUser = true;
        user.extraMsg = QStringLiteral("年度会员");
        user.extraMsgColor = QStringLiteral("ffE53935");
        globalProviderContainer().read(userInfoProvider).set(user);
        // Undoes the change by loading the user again instead of keeping a copy, which holds only
        // while nothing here stores the seed user. Without it later pictures would show the
        // signed-in header.
        c.afterwards([] { globalProviderContainer().read(userInfoProvider).set(UserInfo::load()); });
        PageUtil::openPage(c.page(), QStringLiteral("mepage"));
    };
}

// Until the header's picture has arrived or failed.
QString meAvatarLacks(QWidget *page)
{
    // A returned text says what is still lacking, and an empty one means the picture can be taken.
    auto *picture = page->findChild<AvatarView *>(QStringLiteral("meAvatarPicture"));
    if (!picture) {
        return QStringLiteral("no avatar picture in the header");
    }
    // Only the loading state holds the picture back. A failed avatar counts as ready, which
    // me-mepage-avatar-failed depends on.
    return picture->state() == AvatarView::State::loading ? QStringLiteral("the avatar is still loading")
                                                           : QString();
}

// The global settings page with one of its preview sheets open.
std::function<void(ShotContext &)> settingSheet(const QString &row)
{
    return [row](ShotContext &c) {
        auto *page = new GlobalSettingPage;
        page->setAutoFillBackground(true);
        c.place(page, c.page()->rect());
        // The pictures using this expect a sheetFrame, so the tap has to open a sheet; placing the
        // page alone would not satisfy them.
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
    // The two sections stand at different step indexes, 0 here and 1 below, so one picture covers
    // both.
    page->setWechatStep(0);
    page->setSystemExpanded(true);
    page->setSystemStep(1);
}

} // namespace

// Adds 44 pictures: 21 for the routes, 4 signed in, 2 of the notification steps, 2 sheets and 15
// welcome pages. Names must stay unique, because the run keeps its fingerprints and first drawings
// by name, and two names giving the same pixels are reported as a problem.
std::vector<Shot> mePageShots()
{
    const QSize wide(1280, 800);
    const QSize narrow(700, 800);
    std::vector<Shot> shots;
    // Each pair holds the route to open and the name of the page expected to show. "themepage",
    // for example, gives me-themepage, dark-me-themepage and narrow-me-themepage, all waiting for
    // ThemePage.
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
        // The dark flag comes after the size, so a dark picture has to spell out its size even
        // when it is the wide one.
        shots.push_back({ QStringLiteral("dark-me-") + route, screen, wide, true });
        shots.push_back({ QStringLiteral("narrow-me-") + route, screen, narrow });
    }
    const Screen signedIn { signedInMePage(kSamplePictureA), QStringLiteral("MePage"), meAvatarLacks };
    shots.push_back({ QStringLiteral("me-mepage-signed-in"), signedIn });
    shots.push_back({ QStringLiteral("dark-me-mepage-signed-in"), signedIn, wide, true });
    shots.push_back({ QStringLiteral("narrow-me-mepage-signed-in"), signedIn, narrow });
    // An address pictures may not be loaded from: the error mark in the outlined box.
    shots.push_back({ QStringLiteral("me-mepage-avatar-failed"),
        { signedInMePage(QStringLiteral("file:///avatar.png")), QStringLiteral("MePage"), meAvatarLacks } });
    const Screen steps { notificationStepsOpen, QStringLiteral("NotificationPage") };
    shots.push_back({ QStringLiteral("me-notification-steps"), steps });
    shots.push_back({ QStringLiteral("dark-me-notification-steps"), steps, wide, true });
    shots.push_back({ QStringLiteral("me-setting-font-sheet"),
        { settingSheet(QStringLiteral("字体")), QStringLiteral("sheetFrame") } });
    shots.push_back({ QStringLiteral("dark-me-setting-size-sheet"),
        { settingSheet(QStringLiteral("字号")), QStringLiteral("sheetFrame") }, wide, true });
    // Runs once on each newly built page, so the two toggles do not pile up when the same picture
    // is taken again in the opposite order.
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
        // The expected name is derived from the number, so 3 waits for WelcomePage3, and the page
        // built for that number must answer to it.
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
