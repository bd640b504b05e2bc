// Pictures of every route of the route table, each pushed as a page of its own with what its
// page needs: an item open for the detail pages, pictures for the gallery and the editor, the
// arguments of the pages opened with some.
#include "ScreenshotRegistry.h"
#include "ScreenshotSeed.h"

#include "core/base/Clock.h"
#include "ui/detail/DetailNavigation.h"
#include "ui/detail/MemoDetailPage.h"
#include "ui/detail/DetailTitleEdit.h"
#include "ui/detail/ImagePreviewPage.h"
#include "ui/detail/RichDetailPage.h"
#include "ui/account/AvatarCropView.h"
#include "ui/account/ImageEditPage.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/RouteTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

namespace tarnwick::shots {

namespace {

// What one route adds to its Shot. The table below fills the fields by position, so their order
// matters: an entry that needs only a later field passes {} for those before it, and a new field
// belongs at the end. routeShots() uses `query`, `extra` and `before` when the screen is opened,
// and hands `shows` and `lacks` on to the Screen.
struct RoutePicture
{
    // The widget the page shows (see Screen::shows).
    QString shows;
    // Holds strings only, so the gallery's start index is given as "0" and its list of pictures as
    // compact JSON text.
    QMap<QString, QString> query = {};
    QVariant extra = {};
    // Run before the route is pushed (an item opened for the detail pages).
    std::function<void(ShotContext &)> before = {};
    // Left empty, waitUntilShown() asks nothing of the content and goes on to animations, timers
    // and database calls.
    std::function<QString(QWidget *)> lacks = {};
};

// Opens the seeded item titled `title` for the detail pages.
std::function<void(ShotContext &)> itemOpen(const QString &title, qint64 type)
{
    // Title and type are captured by value because the function runs after this call has returned.
    // seededId() is asked only then, so building the table looks up no item.
    return [title, type](ShotContext &c) {
        DetailNavigation::open(seededId(title), type);
        // resetShot() runs the clean-ups before it pops the pages, so the item is closed while its
        // detail page is still on the navigator.
        c.afterwards([] { DetailNavigation::close(nullptr); });
    };
}

// The result becomes part of a file name, where a slash would be read as a directory.
// "/TaskLeftSliderWidget" gives "route-TaskLeftSliderWidget", and a name of slashes alone, which
// would leave nothing, gives "route-root".
QString routeFileName(const QString &routeName)
{
    QString name = routeName;
    name.remove(u'/');
    return QStringLiteral("route-") + (name.isEmpty() ? QStringLiteral("root") : name);
}

// What every route's picture needs, by route name. A route that is missing here fails the run:
// its picture would not say what it should show.
QMap<QString, RoutePicture> routePictures()
{
    const QString task = QStringLiteral("准备演示文稿");
    const QString memo = QStringLiteral("灵感：周末去爬山");
    const QString note = QStringLiteral("Qt 信号与槽笔记");
    const QJsonArray pictures { kSamplePictureA, kSamplePictureB };
    return {
        { QStringLiteral("mainpage"), { QStringLiteral("ListMainPage") } },
        { QStringLiteral("myinputwidget"), { QStringLiteral("MyInputWidget") } },
        { QStringLiteral("/TaskLeftSliderWidget"), { QStringLiteral("TaskLeftSliderWidget") } },
        { QStringLiteral("categoryreorderpage"), { QStringLiteral("CategoryReorderPage") } },
        // A guest is asked to sign in over the page.
        { QStringLiteral("sharedCategoryManagePage"), { QStringLiteral("dialogFrame") } },
        { QStringLiteral("mediumdetailpage"),
            { QStringLiteral("MediumDetailPage"), {}, {}, itemOpen(task, 1), shownItemLacks } },
        { QStringLiteral("smalldetailpage"),
            { QStringLiteral("SmallDetailPage"), {}, {}, itemOpen(QStringLiteral("评审接口设计"), 1), shownItemLacks } },
        { QStringLiteral("taskdetailpage"),
            { QStringLiteral("TaskDetailPage"), {}, {}, itemOpen(task, 1), shownItemLacks } },
        { QStringLiteral("memodetailpage"),
            { QStringLiteral("MemoDetailPage"), {}, {}, itemOpen(memo, 2), shownItemLacks } },
        { QStringLiteral("notedetailpage"),
            { QStringLiteral("NoteDetailPage"), {}, {}, itemOpen(note, 3), shownItemLacks } },
        { QStringLiteral("completedpage"), { QStringLiteral("SidePage") } },
        { QStringLiteral("deprecatedpage"), { QStringLiteral("SidePage") } },
        { QStringLiteral("archivedpage"), { QStringLiteral("SidePage") } },
        { QStringLiteral("deletedpage"), { QStringLiteral("SidePage") } },
        { QStringLiteral("imagepreviewpage"),
            { QStringLiteral("ImagePreviewPage"),
                { { QStringLiteral("initIndex"), QStringLiteral("0") },
                    { QStringLiteral("imageUrls"),
                        QString::fromUtf8(QJsonDocument(pictures).toJson(QJsonDocument::Compact)) } },
                {}, {}, picturesLack } },
        { QStringLiteral("focusHistory"), { QStringLiteral("FocusHistoryPage") } },
        { QStringLiteral("loginpage"), { QStringLiteral("LoginPage") } },
        { QStringLiteral("trobsettingpage"), { QStringLiteral("TrobSettingPage") } },
        { QStringLiteral("aboutpage"), { QStringLiteral("AboutPage") } },
        { QStringLiteral("themepage"), { QStringLiteral("ThemePage") } },
        { QStringLiteral("mepage"), { QStringLiteral("MePage") } },
        { QStringLiteral("globalsettingpage"), { QStringLiteral("GlobalSettingPage") } },
        { QStringLiteral("helppage"), { QStringLiteral("HelpPage") } },
        { QStringLiteral("multiplatformpage"), { QStringLiteral("MultiPlatformPage") } },
        { QStringLiteral("notificationpage"), { QStringLiteral("NotificationPage") } },
        // The home-screen card settings have no page on the desktop.
        { QStringLiteral("simplewidget"), { QStringLiteral("PlaceholderPage") } },
        { QStringLiteral("userinfopage"), { QStringLiteral("UserInfoPage") } },
        { QStringLiteral("schedulesettingpage"), { QStringLiteral("ScheduleSettingPage") } },
        { QStringLiteral("weeksummarydetailpage"), { QStringLiteral("WeekSummaryDetailPage") } },
        { QStringLiteral("datedetailpage"), { QStringLiteral("DateDetailPage") } },
        { QStringLiteral("searchpage"), { QStringLiteral("SearchPage") } },
        { QStringLiteral("imageeditpage"),
            { QStringLiteral("ImageEditPage"), {}, samplePicture(), {}, pictureLacks } },
        { QStringLiteral("todosettingpage"), { QStringLiteral("TodoSettingPage") } },
        { QStringLiteral("immersivefocuspage"), { QStringLiteral("ImmersiveFocusPage") } },
        { QStringLiteral("tomatosettingpage"), { QStringLiteral("TomatoSettingPage") } },
        { QStringLiteral("statisticssettingpage"), { QStringLiteral("StatisticsSettingPage") } },
        { QStringLiteral("quadrantpage"), { QStringLiteral("QuadrantPage") } },
        { QStringLiteral("templateselectpage"), { QStringLiteral("TemplateSelectPage") } },
    };
}

} // namespace

// Shared by all the detail routes, and asked again and again by waitUntilShown() until it returns
// an empty string. One page that holds an item is enough.
QString shownItemLacks(QWidget *page)
{
    for (RichDetailPage *rich : page->findChildren<RichDetailPage *>()) {
        // A hidden page does not count, even when it already holds an item.
        if (rich->isVisible() && rich->item()) {
            return QString();
        }
    }
    // findChildren() searches below `page` but leaves out `page` itself, which is therefore tried
    // here. Its visibility needs no test, as waitUntilShown() passes only a widget it found
    // visible.
    if (auto *rich = qobject_cast<RichDetailPage *>(page); rich && rich->item()) {
        return QString();
    }
    auto *memo = qobject_cast<MemoDetailPage *>(page);
    if (!memo) {
        memo = page->findChild<MemoDetailPage *>();
    }
    // A memo page is judged by its title text, so the memo opened for a picture must have a title:
    // with an empty one the wait would run into its timeout.
    if (memo && memo->isVisible() && !memo->titleEdit()->text().isEmpty()) {
        return QString();
    }
    return QStringLiteral("no item shown in its detail page");
}

QString picturesLack(QWidget *page)
{
    // Only the first view found is asked. A page without such a view gives the same message as one
    // whose picture is not there yet.
    auto *view = page->findChild<ZoomImageView *>();
    return view && view->hasImage() ? QString() : QStringLiteral("the picture is not shown");
}

QString pictureLacks(QWidget *page)
{
    // The cast tries the widget itself and not its children, so `shows` must name the
    // ImageEditPage; any other widget is reported as lacking its picture.
    auto *editor = qobject_cast<ImageEditPage *>(page);
    return editor && editor->editor()->isReady() ? QString() : QStringLiteral("the editor holds no picture");
}

std::vector<Shot> routeShots()
{
    const QMap<QString, RoutePicture> pictures = routePictures();
    std::vector<Shot> shots;
    for (const RouteDef &route : RouteTable::routes()) {
        // value() returns a default RoutePicture for a name the table does not have. Its empty
        // `shows` makes waitUntilShown() return a message at once, while the other routes still
        // get their shots.
        const RoutePicture picture = pictures.value(route.name);
        const QString name = route.name;
        const QString path = route.path;
        // The function is kept in the Shot and runs after this loop and the table are gone, hence
        // the copies of name, path and picture.
        Screen screen {
            [name, path, picture](ShotContext &c) {
                // Calling an empty std::function would throw. This step comes before the push so
                // that the item is already open when its detail page is created.
                if (picture.before) {
                    picture.before(c);
                }
                // resetShot() leaves the navigator at "/", so that page is already showing and
                // pushing it would stack a second one on top.
                if (path != QStringLiteral("/")) {
                    c.navigator->pushNamed(name, picture.query, picture.extra);
                }
            },
            picture.shows, picture.lacks };
        // Size and theme keep the defaults of Shot: 1280 by 800, light.
        shots.push_back(Shot { routeFileName(name), screen });
    }
    return shots;
}

std::vector<Shot> allShots()
{
    std::vector<Shot> all = routeShots();
    // The returned vector lives until the loop ends and belongs to nobody else, so its shots can
    // be moved out instead of copied.
    for (Shot &shot : registeredShots()) {
        all.push_back(std::move(shot));
    }
    return all;
}

} // namespace tarnwick::shots
