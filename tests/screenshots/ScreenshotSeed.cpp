#include "ScreenshotSeed.h"

#include "core/account/UserInfo.h"
#include "core/base/Clock.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/calendar/ChineseHolidayNotifier.h"
#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/DaoSupport.h"
#include "core/db/TrobDao.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/categories/CategoryService.h"
#include "core/categories/TagService.h"
#include "core/me/WelcomeState.h"
#include "core/model/CategoryEntity.h"
#include "core/model/Tag.h"
#include "core/model/Todo.h"
#include "core/schedule/CalendarUtil.h"
#include "core/schedule/SummaryOperations.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/toolkit/GenerateUtil.h"
#include "core/trob/TrobBoard.h"
#include "core/trob/TrobService.h"
#include "core/tasks/CoreDataRepository.h"
#include "core/toolkit/ImageUtil.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace tarnwick::shots {

namespace {
struct Row
{
    // UTF-8 bytes, so comparisons and conversions go through QString::fromUtf8. Some steps look
    // rows up by title, so a title has to stay unique within its table.
    const char *title;
    int dayOffset; // days from today; a value of 99 leaves the task without a date
    int hour; // -1: all day
    int importance;
    // The position in seedProfile's categoryTitles, for example 1 for 项目A. Reordering the
    // categories there moves tasks to other categories.
    int category; // index into the categories, -1 for the inbox
    QStringList tags;
    // 1 for a task, 2 for a memo with plain text, 3 for a note whose content is a JSON list of
    // inserts.
    qint64 type = 1;
};

// Gives a seeded item rich-text content.
QCoro::Task<void> giveContent(QString id, QString content)
{
    CoreDataOperations &ops = globalProviderContainer().read(coreDataOperationsProvider);
    // The current row is read just before the update, so changes made to the item by earlier steps
    // are carried along. An unknown id leaves everything as it is. Both parameters are copies, so
    // they stay valid while the coroutine is suspended.
    if (std::optional<Todo> row = co_await ops.queryCoreDataWithIndexId(id)) {
        row->content = content;
        co_await ops.update(*row);
    }
}

Todo todoFrom(const Row &row, const QStringList &categoryIds)
{
    Todo t;
    t.title = QString::fromUtf8(row.title);
    t.type = row.type;
    t.importantLevel = row.importance;
    // QStringList::value gives an empty string for an index past the end instead of asserting, so
    // such a row ends up like one with -1, without a category.
    t.categoryIndexId = row.category >= 0 ? categoryIds.value(row.category) : QString();
    // The creation time is now whatever the due day is; the shelved items of seedProfile overwrite
    // it with an earlier one.
    t.generateTime = Clock::instance().now().toMSecsSinceEpoch();
    if (row.dayOffset != 99) {
        // The date arithmetic is left to addDays, so offsets cross month and year ends correctly:
        // 5 on 29 January gives 3 February.
        const QDate d = Clock::instance().now().date().addDays(row.dayOffset);
        t.dateYear = d.year();
        t.dateMonth = d.month();
        t.dateDay = d.day();
        // An hour is looked at only for a dated row, so a row with 99 gets no time either. With -1
        // the time fields keep their defaults.
        if (row.hour >= 0) {
            t.timeHour = row.hour;
            // Odd hours become half past and even hours full, to vary the times: 9 gives 9:30, 10
            // gives 10:00.
            t.timeMinute = row.hour % 2 ? 30 : 0;
        }
    }
    return t;
}
} // namespace

QCoro::Task<void> seedProfile()
{
    // Statutory days come from the server; the profile holds a stored copy so that the calendars
    // show their 休/班 marks without one.
    co_await SpUtil::putString(ChineseHolidayNotifier::kHolidaysJsonKey,
        QStringLiteral("[{\"date\":\"2026-01-01\"},{\"date\":\"2026-01-02\"},{\"date\":\"2026-01-03\"},{\"date\":\"2026-02-15\"},{\"date\":\"2026-02-16\"},{\"date\":\"2026-02-17\"},{\"date\":\"2026-02-18\"},{\"date\":\"2026-02-19\"},{\"date\":\"2026-02-20\"},{\"date\":\"2026-02-21\"},{\"date\":\"2026-02-22\"},{\"date\":\"2026-02-23\"}]"));
    co_await SpUtil::putString(ChineseHolidayNotifier::kWorkdaysJsonKey,
        QStringLiteral("[{\"date\":\"2026-01-04\"},{\"date\":\"2026-02-14\"},{\"date\":\"2026-02-28\"}]"));
    co_await SpUtil::putString(
        ChineseHolidayNotifier::kLastFetchDayKey, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The provider takes its value from the stored strings, so this has to follow the writes
    // above.
    globalProviderContainer().read(chineseHolidayProvider).set(ChineseHolidayNotifier::loadFromLocal());

    auto &welcome = globalProviderContainer().read(welcomeStateProvider);
    // Page numbers start at 1, so this marks pages 1 to 8 as done.
    for (int n = 1; n <= 8; ++n) {
        welcome.setPageDone(n);
    }

    // Categories: 工作 (with 项目A), 生活, 学习, 健康.
    const QStringList categoryTitles { QStringLiteral("工作"), QStringLiteral("项目A"), QStringLiteral("生活"),
        QStringLiteral("学习"), QStringLiteral("健康") };
    // Runs parallel to categoryTitles: a new category needs an entry at the same position in both
    // lists.
    const QStringList categoryColors { QStringLiteral("ff4f7cf7"), QStringLiteral("ff7b61ff"),
        QStringLiteral("ff2fb67c"), QStringLiteral("fff0a020"), QStringLiteral("ffe5484d") };
    QStringList categoryIds;
    for (int i = 0; i < categoryTitles.size(); ++i) {
        CategoryEntity c;
        // The id is made here rather than taken from the insert, because the sub-category and the
        // rows below refer to it.
        c.categoryIndexId = GenerateUtil::generateIndexId();
        // Only 项目A, at index 1, gets a parent. The id of 工作 is already in categoryIds at that
        // point because it was appended in the first round, so the parent has to come earlier in
        // the list.
        c.parentIndexId = i == 1 ? categoryIds.value(0) : QString();
        c.title = categoryTitles[i];
        c.color = categoryColors[i];
        c.trend = i + 1;
        c.expanded = 1;
        // Two pinned categories for the side panel's strip.
        c.top = i == 0 || i == 3 ? 1 : 0;
        // Set for each category, pinned or not, with steps of 10000: the pinned ones, 工作 and 学习,
        // get 10000 and 40000.
        c.topTrend = (i + 1) * 10000;
        co_await CategoryService::instance().insert(c);
        // Appended in table order, so that the index in Row::category leads to the right id.
        categoryIds << c.categoryIndexId;
    }

    // The side panel opens its category tree and its tags.
    co_await SpUtil::putBool(QStringLiteral("root_category_expanded"), true);
    co_await SpUtil::putBool(QStringLiteral("root_tag_expanded"), true);
    const QList<QPair<QString, QString>> tags { { QStringLiteral("重要"), QStringLiteral("ffe5484d") },
        { QStringLiteral("会议"), QStringLiteral("ff4f7cf7") }, { QStringLiteral("购物"), QStringLiteral("ff2fb67c") },
        { QStringLiteral("阅读"), QStringLiteral("fff0a020") }, { QStringLiteral("运动"), QStringLiteral("ff7b61ff") } };
    // The rows below name their tags by title only; the colours are given here, before the first
    // row that uses them is inserted.
    for (const auto &[title, color] : tags) {
        Tag tag;
        tag.tagIndexId = GenerateUtil::generateIndexId();
        tag.title = title;
        tag.color = color;
        co_await TagService::instance().insert(tag);
    }

    // The order matters: positions 4 and 10 are used below for the pinned task and the parent of
    // the sub-tasks. Add new rows at the end, or adjust those positions.
    const QList<Row> rows {
        { "提交季度报告", -3, 10, 3, 0, { QStringLiteral("重要") }, 1 },
        { "回复客户邮件", -1, 9, 2, 0, {}, 1 },
        { "续交房租", -2, -1, 3, 2, {}, 1 },
        { "项目周会", 0, 10, 2, 1, { QStringLiteral("会议") }, 1 },
        { "评审接口设计", 0, 14, 3, 1, { QStringLiteral("重要"), QStringLiteral("会议") }, 1 },
        { "整理发票", 0, 16, 1, 0, {}, 1 },
        { "买牛奶和鸡蛋", 0, 19, 0, 2, { QStringLiteral("购物") }, 1 },
        { "跑步 5 公里", 0, 7, 1, 4, { QStringLiteral("运动") }, 1 },
        { "读《三体》第三章", 0, 22, 0, 3, { QStringLiteral("阅读") }, 1 },
        { "给妈妈打电话", 0, -1, 2, 2, {}, 1 },
        { "准备演示文稿", 1, 9, 3, 1, { QStringLiteral("重要") }, 1 },
        { "预约牙医", 1, 15, 1, 4, {}, 1 },
        { "团队午餐", 1, 12, 0, 0, {}, 1 },
        { "学习 Qt 模型视图", 2, 20, 1, 3, { QStringLiteral("阅读") }, 1 },
        { "修理自行车", 2, -1, 0, 2, {}, 1 },
        { "健身房力量训练", 3, 18, 1, 4, { QStringLiteral("运动") }, 1 },
        { "发布 1.2 版本", 4, 11, 3, 1, { QStringLiteral("重要") }, 1 },
        { "超市采购", 5, 10, 0, 2, { QStringLiteral("购物") }, 1 },
        { "写周总结", 6, 17, 2, 0, {}, 1 },
        { "英语听力练习", 6, 21, 1, 3, {}, 1 },
        { "体检", 9, 8, 2, 4, {}, 1 },
        { "年度计划初稿", 12, -1, 3, 0, { QStringLiteral("重要") }, 1 },
        { "换季衣物整理", 15, -1, 0, 2, {}, 1 },
        { "考驾照科目二", 20, 9, 2, 3, {}, 1 },
        { "朋友婚礼", 30, 11, 2, 2, {}, 1 },
        { "学一门新语言", 99, -1, 0, 3, {}, 1 },
        { "整理照片", 99, -1, 0, 2, {}, 1 },
        { "研究新的记账方法", 99, -1, 1, -1, {}, 1 },
        { "收集旅行目的地", 99, -1, 0, -1, { QStringLiteral("阅读") }, 1 },
        { "清理邮箱", 99, -1, 1, 0, {}, 1 },
        { "会议纪要：需求讨论", 0, -1, 0, 1, { QStringLiteral("会议") }, 2 },
        { "灵感：周末去爬山", 99, -1, 0, 2, {}, 2 },
        { "书摘：少即是多", 99, -1, 0, 3, { QStringLiteral("阅读") }, 2 },
        { "Qt 信号与槽笔记", 99, -1, 0, 3, {}, 3 },
        { "旅行清单", 99, -1, 0, 2, {}, 3 },
        { "面试问题整理", 99, -1, 0, 0, {}, 3 },
        // A note of the 会议 tag, so that the note tab of a tag has a row.
        { "周会记录：发布排期", 99, -1, 0, 1, { QStringLiteral("会议") }, 3 },
    };
    CoreDataOperations &ops = globalProviderContainer().read(coreDataOperationsProvider);
    // Runs parallel to rows: ids[i] is the stored id of rows[i]. The steps below depend on this,
    // so each row has to append exactly one id, in order.
    QStringList ids;
    for (const Row &row : rows) {
        ids << co_await ops.insertWithTagStringList(todoFrom(row, categoryIds), row.tags);
    }

    // Texts of the memos (plain) and notes (rich text), and one pinned note, for the memo and
    // note tabs and search.
    const QList<QPair<QString, QString>> bodies {
        { QStringLiteral("会议纪要：需求讨论"),
            QStringLiteral("1. 登录页改版，下周一前出稿\n2. 搜索要能搜到笔记正文\n3. 导出功能延后") },
        { QStringLiteral("灵感：周末去爬山"), QStringLiteral("香山或者凤凰岭，记得带水和防晒。") },
        { QStringLiteral("书摘：少即是多"), QStringLiteral("把时间花在少数真正重要的事情上。") },
        { QStringLiteral("Qt 信号与槽笔记"),
            QStringLiteral(
                R"([{"insert":"信号与槽在对象之间传递消息；"},{"attributes":{"bold":true},"insert":"队列连接"},)"
                R"({"insert":"跨线程时把调用放进接收者的事件循环。\n"}])") },
        { QStringLiteral("旅行清单"), QStringLiteral(R"([{"insert":"护照、充电器、雨伞、常用药\n"}])") },
        { QStringLiteral("面试问题整理"),
            QStringLiteral(R"([{"insert":"自我介绍；项目难点；为什么换工作；会问到的算法题\n"}])") },
        { QStringLiteral("周会记录：发布排期"),
            QStringLiteral(R"([{"insert":"1.2 版本下周三发布；接口评审周五前完成\n"}])") },
    };
    for (int i = 0; i < rows.size(); ++i) {
        for (const auto &[title, body] : bodies) {
            // The titles here have to equal those in rows character for character, including the
            // full-width colon; a body whose title matches no row is skipped without notice.
            if (QString::fromUtf8(rows[i].title) != title) {
                continue;
            }
            if (std::optional<Todo> stored = co_await ops.queryCoreDataWithIndexId(ids.value(i))) {
                stored->content = body;
                // Only 旅行清单 is pinned; the other items with a body are explicitly set to unpinned.
                stored->top = title == QStringLiteral("旅行清单") ? 1 : 0;
                co_await ops.update(*stored);
            }
        }
    }
    // One pinned task, for the pinned group of the task list.
    if (const std::optional<Todo> pinned = co_await ops.queryCoreDataWithIndexId(ids.value(4))) {
        co_await ops.pinToTop(*pinned, true);
    }
    // The task tab lists all tasks, so every group shows.
    globalProviderContainer().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::all);

    // A task of 工作 assigned to a member, with more tags than one line holds on a narrow row.
    // Signed out, the members of 工作 never arrive: its chip reads "@7" in every picture.
    {
        const char *title = "筹备年会";
        // Due in two days at 15:30, since 15 is odd, and in category 0, 工作. The user id is set
        // afterwards because Row has no field for it.
        Todo assigned = todoFrom(Row { title, 2, 15, 2, 0, {}, 1 }, categoryIds);
        assigned.assignedToUserId = 7;
        QStringList manyTags;
        for (const char *tag : { "会议", "重要", "年会", "预算", "场地", "供应商", "节目单", "嘉宾名单", "抽奖" }) {
            manyTags.append(QString::fromUtf8(tag));
        }
        co_await ops.insertWithTagStringList(assigned, manyTags);
    }

    // Sub-tasks of "准备演示文稿", the first done, shown open under it in the task lists.
    const QString parent = ids.value(10);
    for (const char *title : { "收集数据", "画图表", "排练一遍" }) {
        // The sub-tasks share the day (tomorrow) and the category of their parent, but have no
        // hour.
        Todo sub = todoFrom(Row { title, 1, -1, 0, 1, {}, 1 }, categoryIds);
        sub.parentIndexId = parent;
        // title is a plain char pointer, so == would compare addresses; qstrcmp compares the text.
        if (qstrcmp(title, "收集数据") == 0) {
            sub.complete = 1;
            sub.completeTime = Clock::instance().now().toMSecsSinceEpoch();
        }
        co_await ops.insertWithTagStringList(sub, {});
    }
    if (const std::optional<Todo> stored = co_await ops.queryCoreDataWithIndexId(parent)) {
        co_await ops.changeExpanded(*stored, true);
    }
    // Formatted content for the detail pages.
    co_await giveContent(parent,
        QStringLiteral(R"([{"insert":"演示要点"},{"insert":"\n","attributes":{"header":2}},{"insert":"开场用"},)"
                       R"({"insert":"三分钟","attributes":{"bold":true,"color":"#f44336"}},{"insert":"讲清背景与目标\n数据图表"},)"
                       R"({"insert":"\n","attributes":{"list":"bullet"}},{"insert":"用户反馈摘录"},)"
                       R"({"insert":"\n","attributes":{"list":"bullet"}},{"insert":"已确认会议室"},)"
                       R"({"insert":"\n","attributes":{"list":"checked"}},{"insert":"准备备用方案"},)"
                       R"({"insert":"\n","attributes":{"list":"unchecked"}},{"insert":"细节决定成败。"},)"
                       R"({"insert":"\n","attributes":{"blockquote":true}}])"));
    for (int i = 0; i < rows.size(); ++i) {
        if (QString::fromUtf8(rows[i].title) == QStringLiteral("Qt 信号与槽笔记")) {
            // Runs after the loop over bodies, so this longer text is the one the note keeps.
            co_await giveContent(ids.value(i),
                QStringLiteral(R"([{"insert":"连接方式"},{"insert":"\n","attributes":{"header":1}},)"
                               R"({"insert":"新式写法在编译时检查参数，"},{"insert":"推荐使用","attributes":{"underline":true}},)"
                               R"({"insert":"。\nconnect(sender, &Sender::changed, receiver, &Receiver::update);"},)"
                               R"({"insert":"\n","attributes":{"code-block":true}},{"insert":"队列连接在接收者的线程里执行。\n"}])"));
        }
    }

    // Finished, abandoned, archived and deleted work for the pages that list it.
    const QList<Row> done {
        { "提交报销单", -1, 11, 1, 0, {}, 1 },
        { "打扫房间", -1, -1, 0, 2, {}, 1 },
        { "背 20 个单词", 0, 8, 0, 3, {}, 1 },
        { "晨跑", 0, 6, 0, 4, { QStringLiteral("运动") }, 1 },
        { "更新简历", -4, -1, 1, 0, {}, 1 },
        { "交水电费", -5, -1, 2, 2, {}, 1 },
    };
    for (const Row &row : done) {
        Todo t = todoFrom(row, categoryIds);
        t.complete = 1;
        // Moves the present moment back by whole days and ignores the row's hour: 提交报销单 is due
        // yesterday at 11:30 but completed yesterday at the current time of day.
        t.completeTime = Clock::instance().now().addDays(row.dayOffset).toMSecsSinceEpoch();
        co_await ops.insertWithTagStringList(t, row.tags);
    }
    const QList<Row> others {
        { "学吉他", -10, -1, 0, 3, {}, 1 },
        { "装修方案比较", -20, -1, 1, 2, {}, 1 },
        { "旧项目资料", -30, -1, 0, 0, {}, 1 },
        { "去年的旅行计划", -60, -1, 0, 2, {}, 1 },
        { "草稿：无用的想法", -2, -1, 0, -1, {}, 1 },
        { "过期的优惠券", -7, -1, 0, 2, {}, 1 },
    };
    // The position decides what becomes of an item: 0 and 1 are abandoned, 2 and 3 archived, 4 and
    // 5 deleted. A row inserted in the middle shifts the ones after it into another group.
    for (int i = 0; i < others.size(); ++i) {
        const Todo t = todoFrom(others[i], categoryIds);
        const QString id = co_await ops.insertWithTagStringList(t, {});
        // The insert returns only an id, while the calls below work on the stored item, so it is
        // read back first.
        const std::optional<Todo> stored = co_await ops.queryCoreDataWithIndexId(id);
        if (!stored) {
            continue;
        }
        TodoWithCategory row;
        row.todo = *stored;
        if (i < 2) {
            co_await ops.deprecate(row, true, false);
        } else if (i < 4) {
            co_await ops.archive(*stored, false, true);
        } else {
            co_await ops.deleteTodo(*stored);
        }
    }

    // Memos and notes in the trash and the archive, for the side pages' memo and note rows: an
    // untitled memo, a memo and a note deleted; a pinned note with a tag and a memo archived.
    struct Shelved
    {
        // Has no date in any entry, as dayOffset is 99; its type decides whether content is plain
        // text or JSON inserts.
        Row row;
        QString content;
        int createdDaysAgo;
        // True sends the item to the archive, false to the trash; there is no third outcome.
        bool archived;
        bool pinned;
    };
    const QList<Shelved> shelved {
        { { "", 99, -1, 0, -1, {}, 2 }, QStringLiteral("周六上午去修手机屏幕，\n顺便把快递取回来。"), 6, false, false },
        { { "待看的电影", 99, -1, 0, 2, {}, 2 }, QStringLiteral("《海上钢琴师》\n《千与千寻》\n《肖申克的救赎》"), 12,
            false, false },
        { { "旧版接口说明", 99, -1, 0, 0, {}, 3 },
            QStringLiteral(R"([{"insert":"v1 接口已下线，调用方全部迁到 v2。\n"}])"), 40, false, false },
        { { "年度复盘", 99, -1, 0, 0, { QStringLiteral("阅读") }, 3 },
            QStringLiteral(R"([{"insert":"今年读完了二十本书，跑步累计八百公里。工作上完成了两个大版本的发布，)"
                           R"(也踩了不少坑：需求变更太频繁，测试跟不上。明年想把精力放在更少的事情上，)"
                           R"(每季度做一次复盘，把计划写下来并按月检查进度。读书方面，想多读一些历史和心理学的书，每读完一本写一页笔记；)"
                           R"(运动方面，保持每周三次跑步，再加一次力量训练；家里的事情也要多花些时间，周末尽量不加班。)"
                           R"(最后，给自己留一点空白的时间，什么都不安排。\n"}])"),
            20, true, true },
        { { "搬家前要做的事", 99, -1, 0, 2, {}, 2 }, QStringLiteral("退押金\n改快递地址\n约搬家公司"), 30, true,
            false },
    };
    for (const Shelved &item : shelved) {
        Todo t = todoFrom(item.row, categoryIds);
        // Content, creation time and pin are set before the insert, so that one write stores them.
        // The item is read back afterwards only to be archived or deleted.
        t.content = item.content;
        t.generateTime = Clock::instance().now().addDays(-item.createdDaysAgo).toMSecsSinceEpoch();
        t.top = item.pinned ? 1 : 0;
        const QString id = co_await ops.insertWithTagStringList(t, item.row.tags);
        if (const std::optional<Todo> stored = co_await ops.queryCoreDataWithIndexId(id)) {
            if (item.archived) {
                co_await ops.archive(*stored, false, true);
            } else {
                co_await ops.deleteTodo(*stored);
            }
        }
    }

    // This week's summary, for the grid week's summary card.
    const QDate weekStart = CalendarUtil::getWeekStart(Clock::instance().today(), 0);
    QCoro::Task<Summary> summarising
        = globalProviderContainer()
              .read(summaryOperationsProvider)
              .createOrUpdateWeekSummary(QDateTime(weekStart, QTime(0, 0)),
                  QStringLiteral(R"([{"insert":"本周完成了季度报告的初稿，和团队对齐了下个月的计划。\n)"
                                 R"(每天早起跑步三公里，坚持了五天。\n下周：把读书笔记整理出来。\n"}])"));
    co_await summarising;
}

namespace {

// A year of completed key tasks ending today: a steady rhythm with quieter weekends and a few
// busy stretches, 0 to 6 a day, each with a day mark of its day.
void trobYearRows(QDate today, QList<Todo> &tasks, QList<Trob> &marks)
{
    // Seven titles, more than the largest count of a day, so no title occurs twice on one day.
    const QStringList titles { QStringLiteral("晨间复盘"), QStringLiteral("写周报"), QStringLiteral("健身 30 分钟"),
        QStringLiteral("阅读 20 页"), QStringLiteral("项目评审"), QStringLiteral("整理邮件"), QStringLiteral("练习英语口语") };
    // Runs from the oldest day to today, 365 days in all, so the marks come out in date order and
    // their trend grows with the date.
    for (int back = 364; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        // A fixed formula instead of random numbers, so the same date always gives the same
        // picture. Ten days back on the 4th: 70 + 12 = 82, and 82 % 5 = 2 tasks.
        int count = (back * 7 + day.day() * 3) % 5;
        if (day.dayOfWeek() >= 6) {
            // Integer division, so a weekend day drops from 4 to 2, from 3 to 1 and from 1 to 0.
            count = count / 2;
        }
        // Every fourth block of 21 days is busy: 21 to 41 days back, then 105 to 125, and so on.
        // The addition comes after the halving, so busy weekends have at least 2 tasks; the
        // largest count is 4 + 2 = 6.
        if ((back / 21) % 4 == 1) {
            count += 2;
        }
        // Yesterday is the day the board's day picture unfolds: it has key tasks to show.
        if (back == 1) {
            count = std::max(count, 3);
        }
        for (int i = 0; i < count; ++i) {
            Todo t;
            // Ids in the order of the day, so that a day's tasks are listed alike in every run
            // (the board's query lists them by id).
            t.todoIndexId = QStringLiteral("-1_trobyear_%1_%2").arg(back, 3, 10, QLatin1Char('0')).arg(i);
            t.title = titles.at((back + i) % titles.size());
            t.complete = 1;
            t.archived = 1;
            t.generateTime = QDateTime(day, QTime(8, 0)).toMSecsSinceEpoch();
            // One hour apart from 9:15 on. With at most six tasks a day the last is at 14:15, so
            // the hour stays valid.
            t.completeTime = QDateTime(day, QTime(9 + i, 15)).toMSecsSinceEpoch();
            t.archivedTime = t.completeTime;
            tasks.append(t);
            Trob mark = TrobBoard::newMark(t.todoIndexId, 1);
            // Replaces the start that newMark gives with midnight of the task's own day, written
            // like 2026-02-15 00:00:00.000; otherwise the marks would not be spread over the year.
            mark.startDate = QDateTime(day, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            mark.trobIndexId = GenerateUtil::generateIndexId();
            // Counts on through the whole year rather than per day: 10000 for the first mark,
            // 20000 for the second.
            mark.trend = (marks.size() + 1) * 10000;
            marks.append(mark);
        }
    }
}

// Open tasks of the profile by title, with the period each is a key task of; 0 for a day mark of
// yesterday (overdue today).
QList<std::pair<QString, qint64>> trobBoardKeyTasks()
{
    // The titles are those of open tasks in seedProfile and have to match them exactly;
    // seedTrobYear passes over a title that it does not find.
    return { { QStringLiteral("评审接口设计"), 1 }, { QStringLiteral("回复客户邮件"), 1 },
        { QStringLiteral("准备演示文稿"), 2 }, { QStringLiteral("发布 1.2 版本"), 3 }, { QStringLiteral("年度计划初稿"), 5 },
        { QStringLiteral("学一门新语言"), 6 }, { QStringLiteral("续交房租"), 0 } };
}

Trob trobBoardMark(const QString &todoIndexId, qint64 period, QDate today)
{
    if (period != 0) {
        return TrobBoard::newMark(todoIndexId, period);
    }
    // Built as a mark of period 1 and then moved back to yesterday's midnight, because 0 is only a
    // signal of this table and not a period to pass to newMark.
    Trob mark = TrobBoard::newMark(todoIndexId, 1);
    mark.startDate = QDateTime(today.addDays(-1), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return mark;
}

QString openTaskByTitleSql()
{
    // Skips completed tasks and takes one row, so a finished task of the same title is never
    // marked.
    return QStringLiteral("SELECT * FROM Todo WHERE title = ? AND complete = 0 LIMIT 1");
}

} // namespace

namespace {
// What seedTrobYear added, for forgetTrobYear to take away.
QStringList &trobYearTasks()
{
    // Created on first use and kept for the life of the process, not stored in the profile. The
    // caller gets a reference and changes the list itself.
    static QStringList ids;
    return ids;
}
// The tasks given marks: the year's and the open tasks of the profile.
QStringList &trobYearMarked()
{
    // Kept apart from trobYearTasks because the open tasks must lose their marks but stay in the
    // profile themselves.
    static QStringList ids;
    return ids;
}

// Removes the rows of `table` whose `column` is one of `ids`, a few hundred at a time.
QCoro::Task<void> removeRows(QString table, QString column, QStringList ids)
{
    // 1200 ids give three statements of 500, 500 and 200; an empty list gives none. The parameters
    // are copies because some callers keep the task in a variable and await it in a later
    // statement, when temporaries passed to it are gone.
    for (qsizetype from = 0; from < ids.size(); from += 500) {
        const QStringList part = ids.mid(from, 500);
        QList<FieldValue> args;
        for (const QString &id : part) {
            args.append(FieldValue(id));
        }
        // One placeholder per id, so three ids give "IN (?,?,?)". The last part may be shorter
        // than 500, hence its own size; the number of marks has to equal that of args.
        QStringList marks(part.size(), QStringLiteral("?"));
        co_await DaoSupport::remove(table, column + QStringLiteral(" IN (") + marks.join(u',') + u')', args);
    }
}
} // namespace

QCoro::Task<void> seedTrobYear()
{
    // A second call without forgetTrobYear in between does nothing, as the fixed ids would
    // otherwise be inserted again.
    if (!trobYearTasks().isEmpty()) {
        co_return;
    }
    // Read once and passed on, so the tasks and marks agree on the day even if midnight passes
    // during the seeding.
    const QDate today = Clock::instance().today();
    QList<Todo> year;
    QList<Trob> marks;
    trobYearRows(today, year, marks);
    co_await CoreDataDao::instance().insertList(year);
    for (const Todo &t : std::as_const(year)) {
        trobYearTasks().append(t.todoIndexId);
    }
    // The marks in one transaction, as the tasks: one at a time, each its own, they cost a second.
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    Batch batch = db->batch();
    for (const Trob &mark : std::as_const(marks)) {
        // The batch writes the rows directly and not through TrobService, which is why
        // trobYearRows fills in the mark's id and trend itself. Ignore skips a row that conflicts
        // with an existing one.
        batch.insert(QStringLiteral("Trob"), mark.toJson(), ConflictAlgorithm::Ignore);
    }
    co_await db->commit(std::move(batch));
    // Each task of the year has a mark, so the list starts as a copy; the open tasks marked below
    // are added to it.
    trobYearMarked() = trobYearTasks();
    for (const std::pair<QString, qint64> &keyTask : trobBoardKeyTasks()) {
        QList<FieldValue> byTitle;
        byTitle.append(FieldValue(keyTask.first));
        const QList<Todo> found = co_await DaoSupport::queryList<Todo>(openTaskByTitleSql(), byTitle);
        // Without seedProfile run before, no title is found, and the board gets only the year's
        // marks.
        if (!found.isEmpty()) {
            co_await TrobService::instance().insert(trobBoardMark(found.first().todoIndexId, keyTask.second, today));
            trobYearMarked().append(found.first().todoIndexId);
        }
    }
    // The rows were partly written past the services, so listeners are told to read again once
    // everything is in place.
    TrobDao::instance().refreshStream();
    CoreDataDao::instance().refreshStream();
}

namespace {
// A fixed id in place of a generated one, so that forgetDailyRepeat finds the row without
// remembering anything.
const QString kDailyRepeatId = QStringLiteral("shot_daily_repeat");
} // namespace

QCoro::Task<void> seedDailyRepeat()
{
    // Starting in the past gives the calendar repeats before today as well as after it.
    const QDate first = Clock::instance().today().addDays(-3);
    Todo t;
    t.todoIndexId = kDailyRepeatId;
    t.title = QStringLiteral("晨读打卡");
    t.type = 1;
    // The same id that seededId falls back to when no user id is stored.
    t.userId = -1;
    t.importantLevel = 2;
    t.dateYear = first.year();
    t.dateMonth = first.month();
    t.dateDay = first.day();
    t.timeHour = 9;
    t.timeMinute = 0;
    t.repeatMode = 1;
    t.endMode = 1;
    t.endCount = 10;
    t.generateTime = Clock::instance().nowMs();
    QCoro::Task<qint64> inserting = CoreDataDao::instance().insert(t, true);
    co_await inserting;
}

QCoro::Task<void> forgetDailyRepeat()
{
    QCoro::Task<void> removing = removeRows(QStringLiteral("Todo"), QStringLiteral("todoIndexId"), { kDailyRepeatId });
    co_await removing;
    CoreDataDao::instance().refreshStream();
}

const QString kLateTaskId = QStringLiteral("shot_late_task");

QCoro::Task<void> seedLateTask()
{
    const QDate today = Clock::instance().today();
    Todo t;
    t.todoIndexId = kLateTaskId;
    t.title = kLateTaskTitle;
    t.type = 1;
    t.userId = -1;
    t.dateYear = today.year();
    t.dateMonth = today.month();
    t.dateDay = today.day();
    t.timeHour = 23;
    t.timeMinute = 30;
    t.generateTime = Clock::instance().nowMs();
    QCoro::Task<qint64> inserting = CoreDataDao::instance().insert(t, true);
    co_await inserting;
}

QCoro::Task<void> forgetLateTask()
{
    QCoro::Task<void> removing
        = removeRows(QStringLiteral("Todo"), QStringLiteral("todoIndexId"), { kLateTaskId });
    co_await removing;
    CoreDataDao::instance().refreshStream();
}

QCoro::Task<void> forgetTrobYear()
{
    // Marks go first, found by the id of their task, which covers the year's tasks and the marked
    // open ones. The tasks then go by the shorter list, so the open tasks of the profile remain.
    co_await removeRows(QStringLiteral("Trob"), QStringLiteral("todoIndexId"), trobYearMarked());
    co_await removeRows(QStringLiteral("Todo"), QStringLiteral("todoIndexId"), trobYearTasks());
    trobYearMarked().clear();
    // Emptying this list is what lets seedTrobYear fill the board again.
    trobYearTasks().clear();
    TrobDao::instance().refreshStream();
    CoreDataDao::instance().refreshStream();
}

QCoro::Task<void> seedSharedList(qint64 asUser)
{
    // Starts from the signed-out user and changes only the id and token. It is set on the provider
    // and not saved, which lets forgetSharedList return to the stored sign-in.
    UserInfo member = UserInfo::signedOut();
    member.userId = asUser;
    member.token = QStringLiteral("screenshot-token");
    globalProviderContainer().read(userInfoProvider).set(member);
    CategoryEntity root;
    root.categoryIndexId = kSharedListId;
    root.title = kSharedListTitle;
    root.color = QStringLiteral("ff2fa89b");
    // The owner stays the same whoever is signed in, so with another asUser the list is shown as
    // somebody else's.
    root.userId = kSharedListOwner;
    root.ownerId = kSharedListOwner;
    root.trend = 900000;
    co_await CategoryDao::instance().insert(root, true);
}

QCoro::Task<void> forgetSharedList()
{
    co_await CategoryDao::instance().deleteWithIndexId(kSharedListId);
    CategoryDao::instance().refreshStream();
    // Loads the stored user again, which drops the member that seedSharedList set in memory.
    globalProviderContainer().read(userInfoProvider).set(UserInfo::load());
}

QList<QJsonObject> sharedListMembers()
{
    return {
        QJsonObject { { "userId", kSharedListOwner }, { "username", "林小满" }, { "isOwner", true } },
        QJsonObject { { "userId", kSharedListAdmin }, { "username", "陈默" }, { "avatar", kSamplePictureA },
            { "isAdmin", true }, { "canWrite", true } },
        QJsonObject { { "userId", kSharedListOwner + 2 }, { "username", "王一一" }, { "canWrite", true } },
        QJsonObject { { "userId", kSharedListOwner + 3 }, { "username", "" }, { "canWrite", false } },
    };
}

QString seededId(const QString &title)
{
    const CoreDataQueryDTO query { .userId = SpUtil::getInt(QStringLiteral("userId"), -1) };
    // Blocks the caller in a local event loop until the query has finished, so that plain,
    // non-coroutine code can ask for an id. Other events may be handled meanwhile.
    const QList<Todo> rows = QCoro::waitFor(CoreDataRepository::instance().queryCoreDataList(query));
    for (const Todo &row : rows) {
        // The title has to match exactly; with several items of one title the first in the query's
        // order is returned.
        if (row.title == title) {
            return row.todoIndexId;
        }
    }
    return QString();
}

QByteArray samplePicture(int variant)
{
    // The pixels of a new QImage are uninitialised; the sky fill below covers the whole picture
    // before anything else is drawn.
    QImage picture(480, 360, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, 360);
    sky.setColorAt(0, variant == 0 ? QColor(0x7f, 0xb8, 0xe8) : QColor(0xf2, 0x9e, 0x6b));
    sky.setColorAt(1, QColor(0xf6, 0xd8, 0xa8));
    p.fillRect(picture.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xc8, 0x3d));
    // The sun is on the right for variant 0 and on the left for any other value, so the two
    // pictures differ in more than the colour of the sky.
    p.drawEllipse(QPointF(variant == 0 ? 330 : 140, 110), 46, 46);
    p.setBrush(QColor(0x3f, 0x7a, 0x4a));
    // The hills are ellipses centred below the bottom edge at 360, so only their tops show: 400 -
    // 150 puts this one's top at 250, 420 - 140 the next one's at 280. The second is drawn later
    // and covers the first where they overlap.
    p.drawEllipse(QPointF(120, 400), 220, 150);
    p.setBrush(QColor(0x2f, 0x5e, 0x3a));
    p.drawEllipse(QPointF(400, 420), 200, 140);
    // Painting has to end before the image is saved, as the painter is still active on it until
    // then.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

namespace {
class SamplePictureFetcher : public ImageFetcher
{
public:
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl url) override
    {
        // Only the path of the address is examined, so a query string after it makes no
        // difference. Addresses not ending in b.png get variant 0, and nothing is requested from
        // the network.
        co_return samplePicture(url.path().endsWith(QStringLiteral("b.png")) ? 1 : 0);
    }
};
} // namespace

void serveSamplePictures()
{
    // Replaces the fetcher for the whole program, so call it before the pages that load pictures
    // are opened.
    ImageUtil::setFetcher(std::make_shared<SamplePictureFetcher>());
}

} // namespace tarnwick::shots
