/*
 * Supplies the routes the Navigator works from, and the parsers that turn query texts into typed
 * page arguments. Apart from the main page, each entry starts in route(), which derives its path
 * and name and gives it a placeholder builder; routes() then puts in the real builder and
 * sometimes another path or name. Builders run when a page is opened, so parameters, settings and
 * the clock are read at that moment. The parsers do not report errors: a missing or unreadable
 * value becomes a default, and the page opens anyway.
 */
#include "ui/shell/RouteTable.h"

#include "core/base/Clock.h"
#include "core/schedule/CalendarUtil.h"
#include "core/schedule/ScheduleSetting.h"
#include "ui/account/ImageEditPage.h"
#include "ui/account/LoginPage.h"
#include "ui/account/UserInfoPage.h"
#include "ui/detail/ImagePreviewPage.h"
#include "ui/detail/MemoDetailPage.h"
#include "ui/detail/NoteDetailPage.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/entry/MyInputWidget.h"
#include "ui/entry/TemplateSelectPage.h"
#include "ui/focus/FocusHistoryPage.h"
#include "ui/focus/ImmersiveFocusPage.h"
#include "ui/focus/StatisticsSettingPage.h"
#include "ui/focus/TomatoSettingPage.h"
#include "ui/lists/CategoryReorderPage.h"
#include "ui/lists/QuadrantPage.h"
#include "ui/lists/SearchPage.h"
#include "ui/lists/SharedCategoryManagePage.h"
#include "ui/lists/SidePage.h"
#include "ui/lists/TaskLeftSliderWidget.h"
#include "ui/lists/TodoSettingPage.h"
#include "ui/me/AboutPage.h"
#include "ui/me/GlobalSettingPage.h"
#include "ui/me/HelpPage.h"
#include "ui/me/MePage.h"
#include "ui/me/MultiPlatformPage.h"
#include "ui/me/NotificationPage.h"
#include "ui/me/ThemePage.h"
#include "ui/schedule/DateDetailPage.h"
#include "ui/schedule/ScheduleSettingPage.h"
#include "ui/schedule/WeekSummaryDetailPage.h"
#include "ui/shell/DetailPage.h"
#include "ui/shell/MainPage.h"
#include "ui/shell/PlaceholderPage.h"
#include "ui/trob/TrobSettingPage.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tarnwick {

namespace {
// Spaces around the number are allowed, so " 12 " gives 12. An empty text, "12a" or a number too
// large for 64 bits gives nullopt, which leaves the choice of a default to the caller.
std::optional<qint64> parseInteger(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// QMap iterates in key order, so the lines are sorted by key and not in the order of the address:
// type=2 and id=7 give "id = 7" above "type = 2". An empty query gives an empty text, for which
// PlaceholderPage leaves out its details label.
QString describe(const QMap<QString, QString> &query)
{
    QStringList parts;
    for (auto it = query.begin(); it != query.end(); ++it) {
        parts << it.key() + QStringLiteral(" = ") + it.value();
    }
    return parts.join(u'\n');
}

// A page of an area not built yet.
std::function<QWidget *(const RouteArgs &)> placeholder(const QString &className, const QString &title)
{
    // The texts are captured by value because the builder is kept in the RouteDef and runs long
    // after this function has returned.
    return [className, title](const RouteArgs &args) -> QWidget * {
        return new PlaceholderPage(className, title, describe(args.query));
    };
}

// The path is the class name with its first letter in lower case: TaskDetailPage becomes
// /taskDetailPage. The class name must not be empty, as its first character is read. The title is
// used by the placeholder alone, so it no longer matters once the caller sets another builder.
RouteDef route(
    const QString &className, const QString &title, RouteTransition transition = RouteTransition::plain)
{
    QString path = className;
    path[0] = path[0].toLower();
    return RouteDef { u'/' + path, RouteTable::nameOf(className), transition, placeholder(className, title) };
}
} // namespace

// An absent id keeps the default of the struct, while one that is present but not a number becomes
// -1, so the two cases go through different paths. The two texts are simply empty when missing.
SharedCategoryManageArgs SharedCategoryManageArgs::parse(const QMap<QString, QString> &q)
{
    SharedCategoryManageArgs a;
    a.rootCategoryId = q.value(QStringLiteral("rootCategoryId"));
    a.rootTitle = q.value(QStringLiteral("rootTitle"));
    if (q.contains(QStringLiteral("ownerId"))) {
        a.ownerId = parseInteger(q.value(QStringLiteral("ownerId"))).value_or(-1);
    }
    if (q.contains(QStringLiteral("currentUserId"))) {
        a.currentUserId = parseInteger(q.value(QStringLiteral("currentUserId"))).value_or(-1);
    }
    return a;
}

// The image list arrives as the text of a JSON array. A missing list, broken JSON or JSON that is
// not an array gives no images, and an unreadable index gives 0.
ImagePreviewArgs ImagePreviewArgs::parse(const QMap<QString, QString> &q)
{
    ImagePreviewArgs a;
    a.initIndex = static_cast<int>(parseInteger(q.value(QStringLiteral("initIndex"))).value_or(0));
    const QJsonDocument doc
        = QJsonDocument::fromJson(q.value(QStringLiteral("imageUrls"), QStringLiteral("[]")).toUtf8());
    if (doc.isArray()) {
        for (const QJsonValue &v : doc.array()) {
            if (!v.isString()) {
                // One element that is not a string drops the whole list, also the entries already
                // read: ["a", 3] gives no images. The index is kept.
                return ImagePreviewArgs { a.initIndex, {} };
            }
            a.imageUrls << v.toString();
        }
    }
    return a;
}

// An absent index or title keeps the default of the struct. An index that is present but
// unreadable becomes 1, and a title that is present but empty replaces the default. The content
// has no such check and is empty when missing.
QuadrantArgs QuadrantArgs::parse(const QMap<QString, QString> &q)
{
    QuadrantArgs a;
    if (q.contains(QStringLiteral("quadrantIndex"))) {
        a.quadrantIndex
            = static_cast<int>(parseInteger(q.value(QStringLiteral("quadrantIndex"))).value_or(1));
    }
    if (q.contains(QStringLiteral("title"))) {
        a.title = q.value(QStringLiteral("title"));
    }
    a.content = q.value(QStringLiteral("content"));
    return a;
}

// Reads a date parameter and returns it in local time. The formats are tried in turn, each one
// only if those before it failed; a missing key or a text that fits none of them gives the present
// time, so the result is valid in each case.
QDateTime parseDateParameter(const QMap<QString, QString> &query, const QString &key)
{
    if (!query.contains(key)) {
        return Clock::instance().now();
    }
    const QString text = query.value(key);
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        dt = QDateTime::fromString(text, Qt::ISODate);
    }
    if (!dt.isValid()) {
        // A bare date counts as its midnight.
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid()) {
            dt = d.startOfDay();
        }
    }
    // A time with a zone is converted, which can move it to another day: 2024-05-01T20:00:00Z
    // becomes 04:00 on 2 May at UTC+8.
    return dt.isValid() ? dt.toLocalTime() : Clock::instance().now();
}

// Each route is copied into the list by push_back(), so its builder, path and name must be changed
// before that call; a later change to the local variable would not reach the list.
std::vector<RouteDef> RouteTable::routes()
{
    std::vector<RouteDef> r;
    // Written out in full because the path "/" cannot be derived from the class name. RootView
    // opens this location at startup.
    r.push_back(RouteDef { QStringLiteral("/"), nameOf(QStringLiteral("MainPage")), RouteTransition::plain,
        [](const RouteArgs &) -> QWidget * { return new MainPage; } });
    RouteDef input = route(QStringLiteral("MyInputWidget"), QStringLiteral("添加"), RouteTransition::fade);
    input.build = [](const RouteArgs &) -> QWidget * { return new MyInputWidget; };
    r.push_back(input);
    RouteDef slider = route(
        QStringLiteral("TaskLeftSliderWidget"), QStringLiteral("侧边栏"), RouteTransition::leftDrawer);
    // The name is set directly, with a leading slash, while the path stays /taskLeftSliderWidget.
    // Callers of pushNamed() depend on this exact text.
    slider.name = QStringLiteral("/TaskLeftSliderWidget");
    slider.build = [](const RouteArgs &) -> QWidget * { return new TaskLeftSliderWidget; };
    r.push_back(slider);
    RouteDef reorder = route(QStringLiteral("CategoryReorderPage"), QStringLiteral("分类排序"));
    reorder.build = [](const RouteArgs &) -> QWidget * { return new CategoryReorderPage; };
    r.push_back(reorder);
    RouteDef shared = route(QStringLiteral("SharedCategoryManagePage"), QStringLiteral("共享分类"));
    // Here too the name replaces the one from nameOf(); the path is still the derived one.
    shared.name = QStringLiteral("sharedCategoryManagePage");
    shared.build = [](const RouteArgs &args) -> QWidget * {
        // The page takes the current user from the signed-in user record, never from the address.
        const auto a = SharedCategoryManageArgs::parse(args.query);
        return new SharedCategoryManagePage(a.rootCategoryId, a.rootTitle, a.ownerId);
    };
    r.push_back(shared);
    // The detail pages have empty titles because the title is shown by the placeholder, and their
    // builders replace it.
    RouteDef medium = route(QStringLiteral("MediumDetailPage"), QString(), RouteTransition::rightDrawer);
    medium.build = [](const RouteArgs &) -> QWidget * { return new MediumDetailPage; };
    r.push_back(medium);
    RouteDef small = route(QStringLiteral("SmallDetailPage"), QString());
    small.build = [](const RouteArgs &) -> QWidget * { return new SmallDetailPage; };
    r.push_back(small);
    RouteDef taskDetail = route(QStringLiteral("TaskDetailPage"), QStringLiteral("待办详情"));
    taskDetail.build = [](const RouteArgs &) -> QWidget * { return new TaskDetailPage; };
    r.push_back(taskDetail);
    RouteDef memoDetail = route(QStringLiteral("MemoDetailPage"), QStringLiteral("小记详情"));
    memoDetail.build = [](const RouteArgs &) -> QWidget * { return new MemoDetailPage; };
    r.push_back(memoDetail);
    RouteDef noteDetail = route(QStringLiteral("NoteDetailPage"), QStringLiteral("笔记详情"));
    noteDetail.build = [](const RouteArgs &) -> QWidget * { return new NoteDetailPage; };
    r.push_back(noteDetail);
    // The four kinds share one page class. Each gets its own route, as path and name are derived
    // from the class name in its traits. The builder captures kind by value, since the loop
    // variable is gone when the page is opened.
    for (const SidePageKind kind :
        { SidePageKind::completed, SidePageKind::deprecated, SidePageKind::archived, SidePageKind::deleted }) {
        RouteDef side = route(SidePage::traits(kind).className, SidePage::traits(kind).title);
        side.build = [kind](const RouteArgs &) -> QWidget * { return new SidePage(kind); };
        r.push_back(side);
    }
    RouteDef preview = route(QStringLiteral("ImagePreviewPage"), QStringLiteral("图片预览"));
    preview.build = [](const RouteArgs &args) -> QWidget * {
        const auto a = ImagePreviewArgs::parse(args.query);
        return new ImagePreviewPage(a.initIndex, a.imageUrls);
    };
    r.push_back(preview);
    RouteDef focusHistory = route(QStringLiteral("FocusHistoryPage"), QStringLiteral("专注记录"));
    // Another name set by hand; the path remains /focusHistoryPage.
    focusHistory.name = QStringLiteral("focusHistory");
    focusHistory.build = [](const RouteArgs &) -> QWidget * { return new FocusHistoryPage; };
    r.push_back(focusHistory);
    RouteDef login = route(QStringLiteral("LoginPage"), QStringLiteral("登录"));
    login.build = [](const RouteArgs &) -> QWidget * { return new LoginPage; };
    r.push_back(login);
    RouteDef trobSetting = route(QStringLiteral("TrobSettingPage"), QStringLiteral("三只Trob设置"));
    trobSetting.build = [](const RouteArgs &) -> QWidget * { return new TrobSettingPage; };
    r.push_back(trobSetting);
    RouteDef aboutPageRoute = route(QStringLiteral("AboutPage"), QStringLiteral("关于"));
    aboutPageRoute.build = [](const RouteArgs &) -> QWidget * { return new AboutPage; };
    r.push_back(aboutPageRoute);
    RouteDef themePageRoute = route(QStringLiteral("ThemePage"), QStringLiteral("主题"));
    themePageRoute.build = [](const RouteArgs &) -> QWidget * { return new ThemePage; };
    r.push_back(themePageRoute);
    RouteDef mePageRoute = route(QStringLiteral("MePage"), QStringLiteral("我的"));
    mePageRoute.build = [](const RouteArgs &) -> QWidget * { return new MePage; };
    r.push_back(mePageRoute);
    RouteDef globalSettingPageRoute = route(QStringLiteral("GlobalSettingPage"), QStringLiteral("通用设置"));
    globalSettingPageRoute.build = [](const RouteArgs &) -> QWidget * { return new GlobalSettingPage; };
    r.push_back(globalSettingPageRoute);
    RouteDef helpPageRoute = route(QStringLiteral("HelpPage"), QStringLiteral("帮助"));
    helpPageRoute.build = [](const RouteArgs &) -> QWidget * { return new HelpPage; };
    r.push_back(helpPageRoute);
    RouteDef multiPlatformPageRoute = route(QStringLiteral("MultiPlatformPage"), QStringLiteral("多平台"));
    multiPlatformPageRoute.build = [](const RouteArgs &) -> QWidget * { return new MultiPlatformPage; };
    r.push_back(multiPlatformPageRoute);
    RouteDef notificationPageRoute = route(QStringLiteral("NotificationPage"), QStringLiteral("通知设置"));
    notificationPageRoute.build = [](const RouteArgs &) -> QWidget * { return new NotificationPage; };
    r.push_back(notificationPageRoute);
    // This route keeps the builder from route(), so opening it shows the placeholder with the
    // title and the query. Its path is changed as well: the class name alone would give
    // /simpleWidget.
    RouteDef simpleWidget = route(QStringLiteral("SimpleWidget"), QStringLiteral("卡片设置"));
    simpleWidget.path = QStringLiteral("/simpleWidgetPage");
    r.push_back(simpleWidget);
    RouteDef userInfo = route(QStringLiteral("UserInfoPage"), QStringLiteral("账号信息"));
    userInfo.build = [](const RouteArgs &) -> QWidget * { return new UserInfoPage; };
    r.push_back(userInfo);
    RouteDef scheduleSetting = route(QStringLiteral("ScheduleSettingPage"), QStringLiteral("日程设置"));
    scheduleSetting.build = [](const RouteArgs &) -> QWidget * { return new ScheduleSettingPage; };
    r.push_back(scheduleSetting);
    RouteDef week = route(QStringLiteral("WeekSummaryDetailPage"), QStringLiteral("周总结"));
    // The first weekday is loaded when the page is opened, not when the table is built. A
    // weekStart in the query is passed on as parseDateParameter() returns it.
    week.build = [](const RouteArgs &args) -> QWidget * {
        // Without a week the current one, starting on the schedule's first weekday: a summary is
        // keyed by its week's first midnight, never by the time of opening.
        const QDateTime weekStart = args.query.contains(QStringLiteral("weekStart"))
            ? parseDateParameter(args.query, QStringLiteral("weekStart"))
            : QDateTime(CalendarUtil::getWeekStart(
                            Clock::instance().today(), ScheduleSettingNotifier::load().startFrom),
                  QTime(0, 0));
        return new WeekSummaryDetailPage(weekStart);
    };
    r.push_back(week);
    RouteDef date = route(QStringLiteral("DateDetailPage"), QStringLiteral("日期详情"));
    date.build = [](const RouteArgs &args) -> QWidget * {
        // The date is taken after the conversion to local time, so the page shows the user's local
        // day; without a target that is today.
        const QDateTime target = parseDateParameter(args.query, QStringLiteral("targetDate"));
        return new DateDetailPage(target.date());
    };
    r.push_back(date);
    RouteDef search = route(QStringLiteral("SearchPage"), QStringLiteral("搜索"));
    search.build = [](const RouteArgs &) -> QWidget * { return new SearchPage; };
    r.push_back(search);
    RouteDef imageEdit = route(QStringLiteral("ImageEditPage"), QStringLiteral("编辑图片"));
    // The picture travels as bytes in the extra object, since the query holds texts. When extra is
    // empty, toByteArray() gives an empty array and the page is built with that.
    imageEdit.build
        = [](const RouteArgs &args) -> QWidget * { return new ImageEditPage(args.extra.toByteArray()); };
    r.push_back(imageEdit);
    RouteDef todoSetting = route(QStringLiteral("TodoSettingPage"), QStringLiteral("清单设置"));
    todoSetting.build = [](const RouteArgs &) -> QWidget * { return new TodoSettingPage; };
    r.push_back(todoSetting);
    RouteDef immersive
        = route(QStringLiteral("ImmersiveFocusPage"), QStringLiteral("沉浸专注"), RouteTransition::fullFade);
    immersive.build = [](const RouteArgs &) -> QWidget * { return new ImmersiveFocusPage; };
    r.push_back(immersive);
    RouteDef tomatoSetting = route(QStringLiteral("TomatoSettingPage"), QStringLiteral("专注设置"));
    tomatoSetting.build = [](const RouteArgs &) -> QWidget * { return new TomatoSettingPage; };
    r.push_back(tomatoSetting);
    RouteDef stats = route(QStringLiteral("StatisticsSettingPage"), QStringLiteral("统计"));
    // The path differs from the derived one by a single letter: the class name would give
    // /statisticsSettingPage. Locations must use the spelling here, while the name still comes
    // from the class name.
    stats.path = QStringLiteral("/statisticSettingPage");
    stats.build = [](const RouteArgs &) -> QWidget * { return new StatisticsSettingPage; };
    r.push_back(stats);
    RouteDef quadrant = route(QStringLiteral("QuadrantPage"), QStringLiteral("象限页面"));
    // The query is parsed anew at each opening, so one route serves all the quadrants and the page
    // gets its index, title and content from the address.
    quadrant.build = [](const RouteArgs &args) -> QWidget * {
        const auto a = QuadrantArgs::parse(args.query);
        return new QuadrantPage(a.quadrantIndex, a.title, a.content);
    };
    r.push_back(quadrant);
    RouteDef templates = route(QStringLiteral("TemplateSelectPage"), QStringLiteral("模板"));
    templates.build = [](const RouteArgs &args) -> QWidget * {
        // A missing type reads as an empty text, which parseInteger() rejects, so it becomes 1
        // just like an unreadable one.
        return new TemplateSelectPage(parseInteger(args.query.value(QStringLiteral("type"))).value_or(1));
    };
    r.push_back(templates);
    return r;
}

} // namespace tarnwick
