#include "DetailTestSupport.h"

#include "common/ImageFetchers.h"
#include "core/net/DioManager.h"
#include "ui/detail/TodoHistoryListView.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/SurfaceFrame.h"

#include <QLabel>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The server's answer to every history request: two versions of the task, the newer one
// titled "旧标题" and filed as a memo.
class HistoryReplyDio : public DioManager
{
protected:
    QCoro::Task<RawReply> exchange(Exchange) override
    {
        ++requests;
        co_return RawReply { RawReply::Kind::Ok, 200, {}, body };
    }

public:
    int requests = 0;
    QByteArray body = R"({"code":200,"msg":"ok","data":{"records":[
            {"version":2,"createTimeMs":1741312800000,"deviceType":1,"brand":"Xiaomi","actorUserId":5,
             "actorDisplayName":"小王","displayType":2,"snapshot":{"title":"旧标题","importantLevel":2}},
            {"version":1,"createTimeMs":1741300000000,"actorUserId":6,"displayType":1,
             "snapshot":{"title":"最初","importantLevel":0}}],"hasMore":false}})";
};

class HistoryListTest : public DetailFixture
{
protected:
    void SetUp() override
    {
        DetailFixture::SetUp();
        DioManager::setInstance(&dio);
    }
    void TearDown() override
    {
        DioManager::setInstance(nullptr);
        DetailFixture::TearDown();
    }
    TodoHistoryListView *openHistory(const Todo &todo)
    {
        TodoHistoryListView::showSheet(window, todo);
        settle();
        return top() ? top()->findChild<TodoHistoryListView *>() : nullptr;
    }
    QStringList texts(const QWidget *view) const
    {
        QStringList out;
        for (const QLabel *label : view->findChildren<QLabel *>()) {
            out.append(label->text());
        }
        return out;
    }
    static void setUser(qint64 userId) { QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), userId)); }
    HistoryReplyDio dio;
};

} // namespace

// The sheet lists each version with its author, version, kind and changes; confirming a card's
// restore saves that version, says so and closes the sheet.
TEST_F(HistoryListTest, RestoringAVersionSavesItAndClosesTheSheet)
{
    setUser(5);
    const Todo todo = put(Todo {
        .todoIndexId = QStringLiteral("t"), .title = QStringLiteral("新标题"), .userId = 5, .ownerId = 5 });
    TodoHistoryListView *view = openHistory(todo);
    ASSERT_NE(view, nullptr);
    const QList<QWidget *> cards = view->findChildren<QWidget *>(QStringLiteral("historyCard"));
    ASSERT_EQ(cards.size(), 2);
    const QStringList shown = texts(view);
    EXPECT_TRUE(shown.contains(QStringLiteral("v2 · 小记")));
    EXPECT_TRUE(shown.contains(QStringLiteral("初始版本")));
    EXPECT_TRUE(shown.contains(QStringLiteral("标题")));
    EXPECT_TRUE(shown.contains(QStringLiteral("我")));

    click(cards.first());
    ASSERT_NE(find<QWidget>("dialogOk"), nullptr);
    closeBy(QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([this] { return !top(); }));
    EXPECT_EQ(stored(QStringLiteral("t")).title, QStringLiteral("旧标题"));
    EXPECT_EQ(stored(QStringLiteral("t")).importantLevel, 2);
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("已恢复到版本 2") });
    EXPECT_EQ(dio.requests, 1);
}

// A restore the task services refuse is no success: their warning shows, the item stays, and
// the sheet stays open with its cards usable again.
TEST_F(HistoryListTest, ARefusedRestoreKeepsTheSheetOpen)
{
    const Todo todo = put(Todo {
        .todoIndexId = QStringLiteral("t"), .title = QStringLiteral("新标题"), .userId = 5, .ownerId = 5 });
    setUser(7);
    TodoHistoryListView *view = openHistory(todo);
    ASSERT_NE(view, nullptr);
    click(view->findChildren<QWidget *>(QStringLiteral("historyCard")).value(0));
    closeBy(QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([this] { return toastTexts().contains(kNoRight); }));
    settle();
    EXPECT_EQ(stored(QStringLiteral("t")).title, QStringLiteral("新标题"));
    ASSERT_NE(top(), nullptr);
    ASSERT_EQ(top()->findChild<TodoHistoryListView *>(), view);
    EXPECT_FALSE(view->restoring());
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("已恢复到版本 2")));
}

// Avatars and attachment thumbnails load in their thumbnail form, never the full picture; the
// restore confirmation's difference line takes at most two lines, cut with an ellipsis.
TEST_F(HistoryListTest, PicturesAreThumbnailsAndTheConfirmationLineIsCut)
{
    auto recorder = std::make_shared<RecordingImageFetcher>();
    ImageUtil::setFetcher(recorder);
    dio.body = R"({"code":200,"msg":"ok","data":{"records":[
            {"version":2,"actorUserId":5,"actorAvatar":" https://img.example.com/me.png ","displayType":1,
             "snapshot":{"title":"旧","assignedToUserId":9,"importantLevel":2,"repeatMode":1,
               "subImages":"[\"https://img.example.com/b.png\"]","todoNoticeList":"[1]","archived":1}},
            {"version":1,"actorUserId":6,"displayType":1,
             "snapshot":{"title":"最初","assignedToUserId":9,"importantLevel":2,"repeatMode":1,
               "subImages":"[\"https://img.example.com/a.png\"]","todoNoticeList":"[1]","archived":1}}],
            "hasMore":false}})";
    setUser(5);
    const Todo todo = put(Todo {
        .todoIndexId = QStringLiteral("t"), .title = QStringLiteral("新标题"), .userId = 5, .ownerId = 5 });
    TodoHistoryListView *view = openHistory(todo);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return recorder->asked.size() >= 3; }));
    const QString thumbnail = QStringLiteral("?") + ImageUtil::kThumbnailParameter;
    EXPECT_TRUE(recorder->asked.contains(QStringLiteral("https://img.example.com/me.png") + thumbnail));
    EXPECT_TRUE(recorder->asked.contains(QStringLiteral("https://img.example.com/a.png") + thumbnail));
    EXPECT_TRUE(recorder->asked.contains(QStringLiteral("https://img.example.com/b.png") + thumbnail));
    for (const QString &asked : recorder->asked) {
        EXPECT_TRUE(asked.endsWith(thumbnail)) << asked.toStdString();
    }

    click(view->findChildren<QWidget *>(QStringLiteral("historyCard")).value(0));
    auto *summary = top() ? top()->findChild<QLabel *>(QStringLiteral("historyRestoreSummary")) : nullptr;
    ASSERT_NE(summary, nullptr);
    const QString whole = QStringLiteral("与当前版本差异：将变更：指派、标题、重要等（共7项）");
    EXPECT_EQ(summary->text().remove(QLatin1Char('\n')), whole);
    // Two lines at most, however narrow: the second ends in an ellipsis when the text goes on.
    const int full = summary->fontMetrics().horizontalAdvance(whole);
    const struct
    {
        int width;
        bool cut;
    } widths[] = { { full / 2 + 20, false }, { full / 3, true }, { 50, true } };
    for (const auto &w : widths) {
        SCOPED_TRACE(w.width);
        summary->setFixedWidth(w.width);
        settle();
        ASSERT_EQ(summary->width(), w.width);
        const QStringList lines = summary->text().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.size(), 2);
        EXPECT_EQ(lines.last().endsWith(QStringLiteral("…")), w.cut);
        EXPECT_GE(summary->height(), 2 * summary->fontMetrics().lineSpacing());
        for (const QString &line : lines) {
            EXPECT_LE(summary->fontMetrics().horizontalAdvance(line), w.width) << line.toStdString();
        }
    }
    closeBy(QStringLiteral("cancel"));
    ImageUtil::setFetcher(nullptr);
}

// A success code without data is the server's answer that there is nothing to show: the
// history's error state reads its message, and no toast tells of it a second time.
TEST_F(HistoryListTest, ASuccessWithoutDataShowsTheServersMessage)
{
    dio.body = R"({"code":200,"msg":"该任务暂无历史版本","data":null})";
    const Todo todo = put(Todo { .todoIndexId = QStringLiteral("t"), .title = QStringLiteral("新标题") });
    TodoHistoryListView *view = openHistory(todo);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        return texts(view).contains(QStringLiteral("加载失败：该任务暂无历史版本"));
    })) << texts(view).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(toastTexts().isEmpty());
}

// On a wide window the history is a dialog with rounded corners: at either end of its scroll,
// the part of each card that shows lies inside the dialog's shape, above its rounded bottom.
TEST_F(HistoryListTest, CardsStayInsideTheRoundedDialog)
{
    openWindow(1000, 420);
    const Todo todo = put(Todo { .todoIndexId = QStringLiteral("t"), .title = QStringLiteral("新标题") });
    TodoHistoryListView *view = openHistory(todo);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return view->findChildren<QWidget *>(QStringLiteral("historyCard")).size() == 2; }));
    auto *frame = qobject_cast<SurfaceFrame *>(top()->findChild<QWidget *>(QStringLiteral("sheetFrame")));
    ASSERT_NE(frame, nullptr);
    QScrollArea *scroll = nullptr;
    for (QWidget *w = view; w && !scroll; w = w->parentWidget()) {
        scroll = qobject_cast<QScrollArea *>(w);
    }
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the cards fit: nothing reaches the dialog's bottom";
    const QPainterPath shape = frame->border().path(QRectF(frame->rect()));
    const QRect viewport(scroll->viewport()->mapTo(frame, QPoint()), scroll->viewport()->size());
    for (const int at : { 0, bar->maximum() }) {
        bar->setValue(at);
        settle();
        for (QWidget *card : view->findChildren<QWidget *>(QStringLiteral("historyCard"))) {
            const QRect shown = QRect(card->mapTo(frame, QPoint()), card->size()) & viewport;
            if (!shown.isEmpty()) {
                EXPECT_TRUE(shape.contains(QRectF(shown)))
                    << "scrolled to " << at << ": a card shows at " << shown.top() << "-" << shown.bottom()
                    << " in a dialog " << frame->height() << " high";
            }
        }
    }
}
