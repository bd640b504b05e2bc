#include "SidePanelTestSupport.h"

#include "core/detail/CurrentTodoIndexIdProvider.h"
#include "core/entry/InputModeNotifier.h"
#include "core/lists/ListState.h"
#include "ui/lists/SidePage.h"
#include "ui/lists/MemoNoteRowDelegate.h"
#include "ui/lists/SidePageDelegate.h"
#include "ui/lists/SidePageModel.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/EmptyWidget.h"
#include "ui/toolkit/MyToggleSwitch.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"

#include <QDir>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QStackedWidget>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

const QDateTime kNow(QDate(2025, 3, 9), QTime(9, 0));

qint64 msAt(int daysBack)
{
    return kNow.addDays(-daysBack).toMSecsSinceEpoch();
}

// A paint device that keeps what is drawn on it: each run of text with its baseline, and each
// pixmap with where it went.
class RecordingDevice : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        QPointF at;
    };
    struct Picture
    {
        QImage image;
        QRectF at;
    };

    explicit RecordingDevice(QSize size)
        : m_size(size)
    {
    }
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<Text> &texts() const { return m_engine.texts; }
    const QList<RecordingDevice::Picture> &pictures() const { return m_engine.pictures; }
    // The runs of text gathered into lines by their baselines, top to bottom.
    QStringList lines() const
    {
        QMap<int, QString> byBaseline;
        for (const Text &t : texts()) {
            byBaseline[qRound(t.at.y())] += t.text;
        }
        return byBaseline.values();
    }
    QString allText() const
    {
        QString all;
        for (const Text &t : texts()) {
            all += t.text;
        }
        return all;
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform) {
                m_transform = state.transform();
            }
        }
        void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &) override
        {
            pictures.append(RecordingDevice::Picture { pm.toImage(), m_transform.mapRect(r) });
        }
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            texts.append(RecordingDevice::Text { item.text(), m_transform.map(p) });
        }
        void drawPath(const QPainterPath &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override { }
        Type type() const override { return QPaintEngine::User; }

        QList<RecordingDevice::Text> texts;
        QList<RecordingDevice::Picture> pictures;

    private:
        QTransform m_transform;
    };

    QSize m_size;
    mutable Engine m_engine;
};

class SidePageTest : public ListsFixture
{
protected:
    SidePage *open(SidePageKind kind)
    {
        PageUtil::openPage(window, SidePage::traits(kind).className.toLower());
        waitForData();
        return top() ? top()->findChild<SidePage *>() : nullptr;
    }
    QStringList groupTitles(SidePage *page)
    {
        QStringList titles;
        for (const DayGroup &g : page->model()->groups()) {
            titles.append(page->dayTitle(g.day));
        }
        return titles;
    }
    // Chooses `choice` in the day group's batch dialog and confirms it.
    void runBatch(SidePage *page, int group, int choice)
    {
        page->tapGroupTitle(group, true);
        settle();
        click(top()->findChild<QWidget *>(QStringLiteral("listItem%1").arg(choice)));
        closeBy(QStringLiteral("ok"));
        waitForData();
    }
    // Clicks the item row of `todoIndexId`: on its completion box, or on its body.
    void clickRow(SidePage *page, const QString &todoIndexId, bool onBox)
    {
        QListView *view = page->list()->rowsView();
        for (int r = 0; r < page->model()->rowCount(); ++r) {
            const TodoWithCategory *item = page->model()->itemAt(r);
            if (!item || item->todo.todoIndexId != todoIndexId) {
                continue;
            }
            const QModelIndex index = page->model()->index(r);
            const QRect rect = view->visualRect(index);
            const TaskItemDelegate &tasks = *page->delegate()->taskDelegate();
            const QPoint at = onBox ? TaskRowPainter::boxRect(rect, tasks.options(), tasks.stateOf(index)).center()
                                    : QPoint(rect.center().x() + 40, rect.center().y());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            settle();
            return;
        }
        ADD_FAILURE() << "no row " << todoIndexId.toStdString();
    }
    static Todo stored(const char *id)
    {
        return drive(CoreDataDao::instance().queryCoreDataWithIndexId(QString::fromLatin1(id))).value_or(Todo {});
    }
    QStringList shownIds(SidePage *page)
    {
        QStringList ids;
        for (const DayGroup &g : page->model()->groups()) {
            for (const TodoWithCategory &row : g.todos) {
                ids.append(row.todo.todoIndexId);
            }
        }
        return ids;
    }
};

} // namespace

// Memo and note rows are the memo and note lists' rows. A trashed memo without a title shows its
// creation line and its text, with no stand-in title and no category; an archived pinned note its
// creation line with the pin mark, its title, three lines of its text and its category chip. Each
// is its day's last row, closing the day's card with rounded bottom corners; the archived note's
// right click offers its menu.
TEST_F(SidePageTest, MemoAndNoteRowsAreTheListsRows)
{
    putTodo({ .todoIndexId = QStringLiteral("memo"),
        .generateTime = msAt(3),
        .content = QStringLiteral("买牛奶\n记得带伞"),
        .syncState = -1,
        .type = 2,
        .deleteTime = msAt(1) });
    QString longText;
    for (int i = 0; i < 30; ++i) {
        longText += QStringLiteral("第%1段读书笔记的正文，").arg(i);
    }
    putTodo({ .todoIndexId = QStringLiteral("note"),
        .generateTime = msAt(2),
        .title = QStringLiteral("读书笔记"),
        .content = QStringLiteral(R"([{"insert":"%1\n"}])").arg(longText),
        .type = 3,
        .top = 1,
        .archived = 1,
        .archivedTime = msAt(0) });
    window->resize(1280, 800);
    settle();

    // What the row of `id` on `page` paints.
    const auto paintRow = [](SidePage *page, const QString &id, const TodoWithCategory **item) {
        QListView *view = page->list()->rowsView();
        for (int r = 0; r < page->model()->rowCount(); ++r) {
            const TodoWithCategory *shown = page->model()->itemAt(r);
            if (!shown || shown->todo.todoIndexId != id) {
                continue;
            }
            *item = shown;
            QStyleOptionViewItem option;
            option.initFrom(view->viewport());
            option.widget = view;
            option.rect = QRect(QPoint(0, 0), view->visualRect(page->model()->index(r)).size());
            auto device = std::make_unique<RecordingDevice>(option.rect.size());
            QPainter painter(device.get());
            page->delegate()->paint(&painter, option, page->model()->index(r));
            painter.end();
            EXPECT_TRUE(page->model()->isLastOfSection(r));
            return device;
        }
        ADD_FAILURE() << "no row " << id.toStdString();
        return std::unique_ptr<RecordingDevice>();
    };

    globalProviderContainer().read(listTabIndexProvider).setTabIndex(1);
    SidePage *page = open(SidePageKind::deleted);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownIds(page) == QStringList { QStringLiteral("memo") }; }, 3000));
    const TodoWithCategory *memo = nullptr;
    std::unique_ptr<RecordingDevice> drawn = paintRow(page, QStringLiteral("memo"), &memo);
    ASSERT_TRUE(drawn && memo);
    EXPECT_TRUE(MemoNoteRowDelegate::createdLine(*memo).startsWith(QStringLiteral("创建于 · ")));
    EXPECT_EQ(drawn->lines(), (QStringList { MemoNoteRowDelegate::createdLine(*memo), "买牛奶", "记得带伞" }));
    pressEscape();

    globalProviderContainer().read(listTabIndexProvider).setTabIndex(2);
    page = open(SidePageKind::archived);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownIds(page) == QStringList { QStringLiteral("note") }; }, 3000));
    const TodoWithCategory *note = nullptr;
    drawn = paintRow(page, QStringLiteral("note"), &note);
    ASSERT_TRUE(drawn && note);
    // The creation line, the title, three lines of the text and the inbox chip.
    const QStringList lines = drawn->lines();
    ASSERT_EQ(lines.size(), 6) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.at(0), MemoNoteRowDelegate::createdLine(*note));
    EXPECT_EQ(lines.at(1), QStringLiteral("读书笔记"));
    EXPECT_TRUE(longText.startsWith(lines.at(2) + lines.at(3) + lines.at(4))) << lines.join(u'|').toStdString();
    EXPECT_FALSE(lines.at(4).isEmpty());
    EXPECT_EQ(lines.at(5), QStringLiteral("收集箱"));
    // The pin mark at the end of the creation line.
    const QImage pin = IconUtil::pixmap(
        QStringLiteral("pin"), ToolkitTheme::color(ToolkitTheme::data().extraColors.pin), 14, 1.0)
                           .toImage();
    const auto pinAt = std::find_if(drawn->pictures().cbegin(), drawn->pictures().cend(),
        [&](const RecordingDevice::Picture &p) { return p.image == pin; });
    ASSERT_NE(pinAt, drawn->pictures().cend()) << "no pin mark";
    EXPECT_NEAR(pinAt->at.center().y(), drawn->texts().at(0).at.y(), 14);
    EXPECT_GT(pinAt->at.left(), drawn->texts().at(0).at.x() + 100);

    // Its own menu on a right click.
    QListView *view = page->list()->rowsView();
    const QPoint at = view->visualRect(page->model()->index(page->model()->rowCount() - 1)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &click);
    settle();
    auto *menu = window->findChild<QMenu *>(QStringLiteral("secondaryTapMenu"));
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (const QAction *action : menu->actions()) {
        entries.append(action->text());
    }
    EXPECT_EQ(entries, (QStringList { "取消置顶", "移动分类", "删除" }));
    menu->close();
}

// Completed tasks are grouped by completion day, newest first and titled by the day; a collapsed
// day stays collapsed when the page is opened again.
TEST_F(SidePageTest, DayGroupsAndTheirCollapsedState)
{
    putTodo({ .todoIndexId = QStringLiteral("a"), .completeTime = msAt(0), .title = QStringLiteral("今天完成"), .complete = 1 });
    putTodo({ .todoIndexId = QStringLiteral("b"), .completeTime = msAt(1), .title = QStringLiteral("昨天完成"), .complete = 1 });
    putTodo({ .todoIndexId = QStringLiteral("c"), .title = QStringLiteral("未完成") });
    SidePage *page = open(SidePageKind::completed);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(groupTitles(page),
        (QStringList { QStringLiteral("03月09日（今天）完成"), QStringLiteral("03月08日（昨天）完成") }));
    EXPECT_EQ(page->model()->rowCount(), 4);

    page->tapGroupTitle(0, false);
    EXPECT_EQ(page->model()->rowCount(), 3);
    EXPECT_FALSE(SpUtil::getBool(QStringLiteral("title_expanded_state_completed_task_2025-03-09 00:00:00.000"), true));
    pressEscape();
    page = open(SidePageKind::completed);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->model()->rowCount(), 3);
    EXPECT_FALSE(page->model()->index(0).data(SidePageModel::ExpandedRole).toBool());
}

// "恢复" of an archive day restores that day's items and their parents, nothing else: a sub-task
// archived on another day stays archived, listed under its own day, which the archive lists at
// every level.
TEST_F(SidePageTest, ArchiveRestoreTakesTheDaysItemsOnly)
{
    signIn(7);
    const auto archived = [](const char *id, const char *parent, int daysBack) {
        return putTodo({ .todoIndexId = QString::fromLatin1(id), .parentIndexId = QString::fromLatin1(parent),
            .title = QString::fromLatin1(id), .userId = 7, .ownerId = 7, .archived = 1,
            .archivedTime = msAt(daysBack) });
    };
    archived("parent", "", 2);
    archived("child", "parent", 0);
    archived("grandchild", "child", 2);
    archived("other", "", 2);
    SidePage *page = open(SidePageKind::archived);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->model()->groups().size(), 2);
    EXPECT_EQ(page->dayTitle(page->model()->groups().at(0).day), QStringLiteral("03月09日（今天）归档"));

    runBatch(page, 0, 0);
    // The batch runs on after the confirmation has closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored("child").archived == 0; }, 3000));
    waitForData();
    EXPECT_EQ(stored("parent").archived, 0) << "an item comes back with its parents";
    EXPECT_EQ(stored("grandchild").archived, 1);
    EXPECT_EQ(stored("other").archived, 1);
    // The page follows its list, which is read again after the writes.
    const auto remaining = [&] {
        QStringList ids = shownIds(page);
        ids.sort();
        return ids;
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return remaining() == QStringList { QStringLiteral("grandchild"), QStringLiteral("other") };
        },
        3000))
        << remaining().join(u',').toStdString();
}

// Every side page opens a row's item where the user sees it, the trash's deleted items too: on a
// wide window the page's dialog makes way for the detail (beside the list, or the sliding page of
// a medium window); on a small one the detail is pushed over the page, which stays beneath it.
TEST_F(SidePageTest, RowsOpenTheirItemWhereItIsSeen)
{
    putTodo({ .todoIndexId = QStringLiteral("done"),
        .completeTime = msAt(0),
        .title = QStringLiteral("做完了"),
        .complete = 1 });
    putTodo({ .todoIndexId = QStringLiteral("dropped"),
        .title = QStringLiteral("放弃了"),
        .deprecated = 1,
        .deprecatedTime = msAt(0) });
    putTodo({ .todoIndexId = QStringLiteral("shelved"),
        .title = QStringLiteral("归档了"),
        .archived = 1,
        .archivedTime = msAt(0) });
    putTodo({ .todoIndexId = QStringLiteral("gone"),
        .title = QStringLiteral("删掉的"),
        .syncState = -1,
        .type = 1,
        .deleteTime = msAt(1) });
    putTodo({ .todoIndexId = QStringLiteral("memo"),
        .title = QStringLiteral("小记"),
        .syncState = -1,
        .type = 2,
        .deleteTime = msAt(1) });
    struct Case
    {
        SidePageKind kind;
        int width;
        qint64 tab;
        const char *id;
        QString detailRoute; // pushed for the detail; none where the workspace shows it
    };
    const QList<Case> cases {
        { SidePageKind::completed, 1280, 0, "done", {} },
        { SidePageKind::deprecated, 1280, 0, "dropped", {} },
        { SidePageKind::archived, 1280, 0, "shelved", {} },
        { SidePageKind::deleted, 1280, 0, "gone", {} },
        { SidePageKind::deleted, 1280, 1, "memo", {} },
        { SidePageKind::deleted, 850, 0, "gone", QStringLiteral("mediumdetailpage") },
        { SidePageKind::deleted, 700, 1, "memo", QStringLiteral("smalldetailpage") },
    };
    ProviderContainer &c = globalProviderContainer();
    for (const Case &k : cases) {
        const QString what = QStringLiteral("%1 at %2").arg(QString::fromLatin1(k.id)).arg(k.width);
        window->resize(k.width, 800);
        settle();
        c.read(listTabIndexProvider).setTabIndex(k.tab);
        c.read(currentTodoIndexIdProvider).clear();
        PageUtil::openPage(window, SidePage::traits(k.kind).className.toLower());
        waitForData();
        QWidget *shown = top() ? static_cast<QWidget *>(top()) : nav->currentPage();
        auto *page = qobject_cast<SidePage *>(shown);
        if (!page && shown) {
            page = shown->findChild<SidePage *>();
        }
        ASSERT_NE(page, nullptr) << what.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownIds(page).contains(QString::fromLatin1(k.id)); }, 3000))
            << what.toStdString();
        const int depth = nav->depth();
        clickRow(page, QString::fromLatin1(k.id), false);
        EXPECT_EQ(c.read(currentTodoIndexIdProvider).value(), QString::fromLatin1(k.id))
            << what.toStdString();
        EXPECT_EQ(c.read(currentDetailTypeProvider).value(), k.tab + 1) << what.toStdString();
        if (k.width >= 768) {
            EXPECT_EQ(top(), nullptr) << what.toStdString() << ": the detail opened behind the page's dialog";
        }
        if (!k.detailRoute.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return nav->currentPath() == nav->findByName(k.detailRoute)->path; }, 3000))
                << what.toStdString() << ": " << nav->currentPath().toStdString();
            EXPECT_EQ(nav->depth(), depth + 1) << what.toStdString();
        } else {
            EXPECT_EQ(nav->depth(), depth) << what.toStdString();
        }
        while (nav->depth() > 1) {
            nav->pop();
            settle();
        }
        while (top()) {
            pressEscape();
        }
    }
}

// The trash's kind switch shows deleted memos only and moves the list pane and the entry panel
// to memos; an empty archive keeps its switch above the empty view, the completed page has none.
TEST_F(SidePageTest, KindSwitchAndEmptyPages)
{
    putTodo({ .todoIndexId = QStringLiteral("task"), .title = QStringLiteral("任务"), .syncState = -1, .type = 1,
        .deleteTime = msAt(1) });
    putTodo({ .todoIndexId = QStringLiteral("memo"), .title = QStringLiteral("小记"), .syncState = -1, .type = 2,
        .deleteTime = msAt(1) });
    SidePage *page = open(SidePageKind::deleted);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(shownIds(page), QStringList { QStringLiteral("task") });
    EXPECT_EQ(groupTitles(page), QStringList { QStringLiteral("03月08日（昨天）") });
    auto *toggle = page->findChild<MyToggleSwitch *>(QStringLiteral("sidePageKindSwitch"));
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(int(toggle->segmentWidth() * 1.5), toggle->height() / 2));
    waitForData();
    EXPECT_EQ(globalProviderContainer().read(listTabIndexProvider).value(), 1);
    EXPECT_EQ(globalProviderContainer().read(inputModeProvider).value(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownIds(page) == QStringList { QStringLiteral("memo") }; }, 3000))
        << shownIds(page).join(u',').toStdString();
    pressEscape();

    for (const SidePageKind kind : { SidePageKind::archived, SidePageKind::completed }) {
        page = open(kind);
        ASSERT_NE(page, nullptr);
        auto *body = page->findChild<QStackedWidget *>();
        ASSERT_NE(body->currentWidget()->findChild<EmptyWidget *>(), nullptr);
        EXPECT_EQ(body->currentWidget()->findChild<MyToggleSwitch *>() != nullptr, kind == SidePageKind::archived);
        pressEscape();
    }
}

// Rows are the task list's rows: the box of a completed task reopens it and it leaves the
// completed page; in the trash the box changes nothing.
TEST_F(SidePageTest, RowsActLikeTheListRows)
{
    drive(SpUtil::putBool(QStringLiteral("setting_global_complete_sound"), false));
    putTodo({ .todoIndexId = QStringLiteral("done"), .completeTime = msAt(0), .title = QStringLiteral("做完了"),
        .complete = 1 });
    putTodo({ .todoIndexId = QStringLiteral("gone"),
        .title = QStringLiteral("删掉的"),
        .syncState = -1,
        .type = 1,
        .deleteTime = msAt(1) });

    SidePage *page = open(SidePageKind::completed);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(shownIds(page), QStringList { QStringLiteral("done") });
    clickRow(page, QStringLiteral("done"), true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored("done").complete == 0; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->model()->groups().isEmpty(); }, 3000));
    pressEscape();

    page = open(SidePageKind::deleted);
    ASSERT_NE(page, nullptr);
    clickRow(page, QStringLiteral("gone"), true);
    waitForData();
    EXPECT_EQ(stored("gone").complete, 0);
    EXPECT_EQ(shownIds(page), QStringList { QStringLiteral("gone") });
}

// A deleted task in the trash unfolds the live sub-tasks left under it (its arrow turning, the
// sub-tasks fading in), one level in and in the trash form (the box completes nothing, a click
// opens the sub-task), and folds them again; the completed page, while sub-tasks are rows of
// their own, offers no arrow.
TEST_F(SidePageTest, TrashRowsUnfoldTheirSubTasks)
{
    putTodo({ .todoIndexId = QStringLiteral("gone"), .title = QStringLiteral("删掉的"), .syncState = -1, .type = 1,
        .deleteTime = msAt(1) });
    putTodo({ .todoIndexId = QStringLiteral("done"), .completeTime = msAt(0), .title = QStringLiteral("做完了"),
        .complete = 1 });
    for (const char *parent : { "gone", "done" }) {
        for (const char *id : { "1", "2" }) {
            const QString sub = QString::fromLatin1(parent) + QString::fromLatin1(id);
            putTodo({ .todoIndexId = sub, .parentIndexId = QString::fromLatin1(parent), .title = sub, .type = 1 });
        }
    }
    const auto rowIds = [](SidePage *page) {
        QStringList ids;
        for (int r = 0; r < page->model()->rowCount(); ++r) {
            if (const TodoWithCategory *t = page->model()->taskAt(r)) {
                ids.append(t->todo.todoIndexId);
            }
        }
        return ids;
    };
    const auto arrowOf = [](SidePage *page, int row) {
        const TaskItemDelegate &tasks = *page->delegate()->taskDelegate();
        const QModelIndex index = page->model()->index(row);
        return TaskRowPainter::expandRect(page->list()->rowsView()->visualRect(index), *page->model()->taskAt(row),
            tasks.options(), tasks.stateOf(index));
    };

    SidePage *page = open(SidePageKind::completed);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(rowIds(page), QStringList { QStringLiteral("done") });
    EXPECT_TRUE(arrowOf(page, 1).isEmpty());
    pressEscape();

    page = open(SidePageKind::deleted);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(rowIds(page), QStringList { QStringLiteral("gone") });
    QListView *view = page->list()->rowsView();
    ASSERT_FALSE(arrowOf(page, 1).isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, arrowOf(page, 1).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(page).size() == 3; }, 3000)) << rowIds(page).join(u',').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored("gone").expanded == 1; }, 3000));
    const QString firstSub = rowIds(page).at(1);
    const TaskItemDelegate &tasks = *page->delegate()->taskDelegate();
    EXPECT_EQ(tasks.stateOf(page->model()->index(2)).level, 1);
    EXPECT_EQ(tasks.stateOf(page->model()->index(1)).subCount, 2);
    EXPECT_TRUE(tasks.options().inDeletedPage);
    // The arrow turns and the sub-tasks fade in while the clock moves, then rest.
    EXPECT_LT(tasks.stateOf(page->model()->index(1)).arrowProgress, 1.0);
    EXPECT_LT(tasks.fadeOf(page->model()->index(3)), 1.0);
    clock->advance(300);
    EXPECT_EQ(tasks.stateOf(page->model()->index(1)).arrowProgress, 1.0);
    EXPECT_EQ(tasks.fadeOf(page->model()->index(3)), 1.0);
    view->grab().save(QDir::temp().filePath(QStringLiteral("sub17-trash-subtasks.png")));

    clickRow(page, firstSub, true);
    waitForData();
    EXPECT_EQ(stored(firstSub.toLatin1().constData()).complete, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, arrowOf(page, 1).center());
    EXPECT_EQ(rowIds(page), QStringList { QStringLiteral("gone") });

    // A sub-task in the trash opens its detail, as the trash opens its items.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, arrowOf(page, 1).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(page).size() == 3; }, 3000));
    clickRow(page, firstSub, false);
    EXPECT_EQ(globalProviderContainer().read(currentTodoIndexIdProvider).value(), firstSub);
}

// A day's title row is the lists' group title: the day, its count, the batch button with its mark
// inside it (a press on the mark opens the batch choice) and the arrow, which turns over 300 ms
// when the day folds.
TEST_F(SidePageTest, DayTitleIsTheListsGroupTitle)
{
    putTodo({ .todoIndexId = QStringLiteral("a"), .completeTime = msAt(0), .title = QStringLiteral("今天完成"), .complete = 1 });
    SidePage *page = open(SidePageKind::completed);
    ASSERT_NE(page, nullptr);
    QListView *view = page->list()->rowsView();
    const QModelIndex header = page->model()->index(0);
    const TaskGroupTitle title = page->delegate()->titleOf(header);
    EXPECT_EQ(title.title, QStringLiteral("03月09日（今天）完成"));
    EXPECT_EQ(title.count, 1);
    EXPECT_EQ(title.decoration.buttonText, QStringLiteral("删除｜归档"));
    EXPECT_EQ(title.decoration.buttonIcon, TaskGroupDecoration::doneBatchIcon());
    const QRect row = view->visualRect(header);
    EXPECT_EQ(row.height(), TaskRowPainter::kTitleRowHeight);
    const QRect button = TaskRowPainter::groupButtonRect(row, title);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(button.right() - 10 - 7, button.center().y()));
    settle();
    ASSERT_NE(top() ? top()->findChild<QWidget *>(QStringLiteral("listItem0")) : nullptr, nullptr)
        << "the mark opens the batch choice";
    pressEscape();
    EXPECT_EQ(page->model()->rowCount(), 2);

    view->grab();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 20, row.bottom() - 20));
    settle();
    EXPECT_EQ(page->model()->rowCount(), 1);
    view->grab();
    const QString key = page->model()->index(0).data(ProxyDropableReorderableListView::kKeyRole).toString();
    EXPECT_TRUE(page->delegate()->titleArrows().isAnimating(key));
    EXPECT_EQ(page->delegate()->titleArrows().durationMs(), 300);
    clock->advance(300);
    EXPECT_FALSE(page->delegate()->titleArrows().isAnimating(key));
}
