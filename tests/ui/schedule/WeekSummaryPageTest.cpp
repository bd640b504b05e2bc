#include "../lists/SidePanelTestSupport.h"

#include "core/db/DaoSupport.h"
#include "core/db/SummaryDao.h"
#include "core/detail/DeltaCodec.h"
#include "core/schedule/SummaryOperations.h"
#include "core/schedule/WeekSummaryRange.h"
#include "ui/detail/DetailImageActions.h"
#include "ui/detail/RichTextEdit.h"
#include "ui/schedule/GridWeekWidget.h"
#include "ui/schedule/WeekSummaryCell.h"
#include "ui/schedule/WeekSummaryDetailPage.h"
#include "ui/toolkit/SmallIconButton.h"

#include <QSignalSpy>
#include <QTextDocument>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

const QDateTime kSummaryMonday(QDate(2025, 3, 3), QTime(0, 0));

// The week summary page over a database of its own; the clock stands at 2025-03-09 09:00.
class WeekSummaryPageTest : public ListsFixture
{
protected:
    void TearDown() override
    {
        DetailImageActions::setPicker({});
        DetailImageActions::setUploader({});
        ListsFixture::TearDown();
    }
    WeekSummaryDetailPage *openPage(const QDateTime &weekStart = kSummaryMonday)
    {
        auto *page = new WeekSummaryDetailPage(weekStart, window);
        window->layout()->addWidget(page);
        nav->hide();
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([page] { return page->isLoaded(); }, 10000));
        waitForData();
        return page;
    }
    static QList<Summary> summaries()
    {
        return drive(DaoSupport::queryList<Summary>(QStringLiteral("SELECT * FROM Summary ORDER BY id")));
    }
    static QString textOf(WeekSummaryDetailPage *page)
    {
        return DeltaCodec::plainText(*page->editor()->document());
    }
    static QString label(WeekSummaryDetailPage *page, const char *name)
    {
        QLabel *l = page->findChild<QLabel *>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<none>");
    }
    static bool deleteShown(WeekSummaryDetailPage *page)
    {
        return page->findChild<SmallIconButton *>(QStringLiteral("week_summary_delete"))->isVisibleTo(page);
    }
    // Waits until the stored summaries are `count` rows holding what the editor shows.
    static bool savedAsShown(WeekSummaryDetailPage *page, int count = 1)
    {
        return QTest::qWaitFor(
            [page, count] {
                const QList<Summary> rows = summaries();
                return rows.size() == count
                    && (count == 0
                        || rows.first().content == DeltaCodec::encode(*page->editor()->document()));
            },
            10000);
    }
    void type(WeekSummaryDetailPage *page, const QString &text)
    {
        page->editor()->setFocus();
        // Key by key with the typed text, as an input method delivers Chinese characters.
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, page->editor(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
};

} // namespace

// A week without a summary opens empty with nothing to delete and a count of 0; the first
// character typed creates the summary, which then can be deleted and shows its creation time.
TEST_F(WeekSummaryPageTest, FirstCharacterCreatesTheSummary)
{
    WeekSummaryDetailPage *page = openPage();
    ASSERT_TRUE(page->isLoaded());
    EXPECT_FALSE(deleteShown(page));
    EXPECT_EQ(label(page, "week_summary_created"), QString());
    EXPECT_EQ(label(page, "week_summary_count"), QStringLiteral("共0字"));
    EXPECT_EQ(
        label(page, "week_summary_hint_text"), QStringLiteral("记录本周的收获、感悟 (3月3日 - 3月9日)"));
    EXPECT_TRUE(summaries().isEmpty());

    type(page, QStringLiteral("x"));
    ASSERT_TRUE(savedAsShown(page));
    waitForData();
    const QList<Summary> rows = summaries();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().startDate, kSummaryMonday.toMSecsSinceEpoch());
    EXPECT_EQ(rows.first().content, DeltaCodec::encode(*page->editor()->document()));
    EXPECT_TRUE(deleteShown(page));
    EXPECT_TRUE(label(page, "week_summary_created").startsWith(QStringLiteral("创建于·")));
    EXPECT_EQ(label(page, "week_summary_count"), QStringLiteral("共1字"));
    EXPECT_TRUE(page->isToolbarShown());
}

// Typing goes on while the page's own saves come back from the database: nothing typed is
// replaced or lost, the caret stays where the user types, and the summary stored at the end is
// the whole text, in one row.
TEST_F(WeekSummaryPageTest, OwnSavesComingBackKeepTheTypedText)
{
    WeekSummaryDetailPage *page = openPage();
    const QString typed = QStringLiteral("本周读完了两本书");
    for (const QChar c : typed) {
        type(page, QString(c));
        // Let some of the save's database work happen between two keys.
        QApplication::processEvents();
        QTest::qWait(1);
    }
    ASSERT_TRUE(savedAsShown(page));
    waitForData();
    EXPECT_EQ(textOf(page), typed + QLatin1Char('\n'));
    EXPECT_EQ(page->editor()->textCursor().position(), typed.size());
    const QList<Summary> rows = summaries();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().content, DeltaCodec::encode(*page->editor()->document()));
    EXPECT_EQ(label(page, "week_summary_count"), QStringLiteral("共%1字").arg(typed.size()));
}

// Moving the caret or selecting saves nothing; a document of white space alone counts 0
// characters and is still saved.
TEST_F(WeekSummaryPageTest, OnlyContentChangesSave)
{
    WeekSummaryDetailPage *page = openPage();
    type(page, QStringLiteral("ab"));
    ASSERT_TRUE(savedAsShown(page));
    waitForData();
    const Summary before = summaries().value(0);
    QTextCursor caret = page->editor()->textCursor();
    caret.setPosition(0);
    caret.setPosition(1, QTextCursor::KeepAnchor);
    page->editor()->setTextCursor(caret);
    waitForData();
    EXPECT_EQ(summaries().value(0).version, before.version);

    page->editor()->selectAll();
    type(page, QStringLiteral("   "));
    ASSERT_TRUE(savedAsShown(page));
    waitForData();
    EXPECT_EQ(label(page, "week_summary_count"), QStringLiteral("共0字"));
    EXPECT_EQ(summaries().value(0).content, DeltaCodec::encode(*page->editor()->document()));
    EXPECT_GT(summaries().value(0).version, before.version);
}

// A stored summary opens in the editor: Delta JSON as its document, anything else as plain text
// (and says so in the log); a summary stored at a time of the week's first day is the week's.
TEST_F(WeekSummaryPageTest, OpensTheStoredSummary)
{
    struct Row
    {
        const char *name;
        QString content;
        qint64 startDate;
        QString shown;
    };
    const Row rows[] = {
        { "delta", QStringLiteral("[{\"insert\":\"收获\\n\"}]"), kSummaryMonday.toMSecsSinceEpoch(),
            QStringLiteral("收获\n") },
        { "plain text", QStringLiteral("旧的纯文本"), kSummaryMonday.toMSecsSinceEpoch(),
            QStringLiteral("旧的纯文本\n") },
        { "keyed by a time of day", QStringLiteral("[{\"insert\":\"九点半\\n\"}]"),
            kSummaryMonday.addSecs(9 * 3600 + 1800).toMSecsSinceEpoch(), QStringLiteral("九点半\n") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        logs.clear();
        drive(DaoSupport::remove(QStringLiteral("Summary")));
        drive(SummaryDao::instance().insert(Summary { .summaryIndexId = QString::fromLatin1(row.name),
                                                .content = row.content,
                                                .generateTime = kSummaryMonday.toMSecsSinceEpoch(),
                                                .startDate = row.startDate,
                                                .endDate = row.startDate + WeekSummaryRange::kSixDaysMs,
                                                .syncState = 100 },
            false));
        WeekSummaryDetailPage *page = openPage();
        EXPECT_EQ(textOf(page), row.shown);
        EXPECT_EQ(logged(QStringLiteral("解析富文本失败")), row.content == QStringLiteral("旧的纯文本"));
        EXPECT_TRUE(deleteShown(page));
        EXPECT_TRUE(label(page, "week_summary_created").startsWith(QStringLiteral("创建于·")));
        // Opening writes nothing.
        EXPECT_EQ(summaries().value(0).content, row.content);
        delete page;
    }
}

// Deleting asks first: cancelled, nothing changes; confirmed, the summary goes, the page says so
// and closes, and the week opens empty again.
TEST_F(WeekSummaryPageTest, DeleteAsksThenRemovesAndCloses)
{
    WeekSummaryDetailPage *page = openPage();
    type(page, QStringLiteral("要删"));
    ASSERT_TRUE(savedAsShown(page));
    waitForData();
    ASSERT_EQ(summaries().size(), 1);

    page->confirmDelete();
    settle();
    EXPECT_EQ(topTitle(), QStringLiteral("删除周总结"));
    EXPECT_TRUE(topShows(QStringLiteral("3月3日 - 3月9日")));
    closeBy(QStringLiteral("cancel"));
    waitForData();
    EXPECT_EQ(summaries().size(), 1);

    QPointer<WeekSummaryDetailPage> guard(page);
    page->confirmDelete();
    settle();
    closeBy(QStringLiteral("ok"));
    waitForData();
    EXPECT_TRUE(summaries().isEmpty());
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.last().second, QStringLiteral("周总结已删除"));

    WeekSummaryDetailPage *again = openPage();
    EXPECT_EQ(textOf(again), QStringLiteral("\n"));
    EXPECT_FALSE(deleteShown(again));
}

// The grid week's summary card previews the week's summary as trimmed plain text and follows it
// live: a hint for a week without text, the document's text after a save, the raw text of content
// that is not a document, the hint again after a deletion, and no other week's summary. A click
// on the preview opens the editor of the week.
TEST_F(WeekSummaryPageTest, GridWeekCardPreviewsTheSummaryLive)
{
    auto *grid = new GridWeekWidget(window);
    window->layout()->addWidget(grid);
    nav->hide();
    grid->show();
    grid->setWeek(kSummaryMonday.date());
    WeekSummaryCell *cell = grid->summaryCell();
    EXPECT_EQ(cell->state(), WeekSummaryCell::State::loading);
    const auto shows = [cell](WeekSummaryCell::State state, const QString &text) {
        return QTest::qWaitFor([&] { return cell->state() == state && cell->shownText() == text; }, 10000);
    };
    const QString hint = QStringLiteral("点击按钮编辑周总结");
    EXPECT_TRUE(shows(WeekSummaryCell::State::empty, hint));

    SummaryOperations &ops = globalProviderContainer().read(summaryOperationsProvider);
    drive(ops.createOrUpdateWeekSummary(kSummaryMonday,
        QStringLiteral("[{\"insert\":\"  读完两本书\\n\"},{\"insert\":\"跑步五次\\n\\n\"}]")));
    EXPECT_TRUE(shows(WeekSummaryCell::State::preview, QStringLiteral("读完两本书\n跑步五次")));
    settle();
    EXPECT_TRUE(cell->isVisible());
    EXPECT_TRUE(grid->cardRect(7).contains(QRectF(cell->geometry())));

    QSignalSpy tapped(grid, &GridWeekWidget::summaryTapped);
    QTest::mouseClick(cell->findChild<QWidget *>(QStringLiteral("week_summary_preview")), Qt::LeftButton);
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped.first().first().toDate(), kSummaryMonday.date());

    const Summary stored
        = drive(ops.createOrUpdateWeekSummary(kSummaryMonday, QStringLiteral(" 旧版本的纯文本 ")));
    EXPECT_TRUE(shows(WeekSummaryCell::State::preview, QStringLiteral("旧版本的纯文本")));
    drive(ops.remove(kSummaryMonday, stored));
    EXPECT_TRUE(shows(WeekSummaryCell::State::empty, hint));

    drive(ops.createOrUpdateWeekSummary(kSummaryMonday, QStringLiteral("[{\"insert\":\"本周\\n\"}]")));
    EXPECT_TRUE(shows(WeekSummaryCell::State::preview, QStringLiteral("本周")));
    grid->setWeek(kSummaryMonday.date().addDays(7));
    EXPECT_TRUE(shows(WeekSummaryCell::State::empty, hint));
}

// Pictures chosen from the toolbar's image action are uploaded and go into the summary as image
// embeds at the caret, and are saved with it.
TEST_F(WeekSummaryPageTest, ChosenPicturesAreInsertedAndSaved)
{
    DetailImageActions::setPicker(
        [](QWidget *, std::function<void(QStringList)> picked) { picked({ QStringLiteral("/tmp/a.png") }); });
    DetailImageActions::setUploader([](QStringList) -> QCoro::Task<QStringList> {
        co_return QStringList { QStringLiteral("http://127.0.0.1:9/a.png") };
    });
    WeekSummaryDetailPage *page = openPage();
    type(page, QStringLiteral("图"));
    page->insertImages();
    ASSERT_TRUE(savedAsShown(page));
    waitForData();
    const QList<Summary> rows = summaries();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(
        rows.first().content.contains(QStringLiteral("{\"insert\":{\"image\":\"http://127.0.0.1:9/a.png\"}")))
        << rows.first().content.toStdString();
}

// The route keys the page by the week's first midnight: a time of day in "weekStart" is dropped,
// and without it the page opens the current week from the schedule's first weekday.
TEST_F(WeekSummaryPageTest, RouteKeysTheWeekByItsMidnight)
{
    const auto build = [](const QMap<QString, QString> &query) {
        for (const RouteDef &route : RouteTable::routes()) {
            if (route.name == QStringLiteral("weeksummarydetailpage")) {
                return qobject_cast<WeekSummaryDetailPage *>(route.build(RouteArgs { query, {} }));
            }
        }
        return static_cast<WeekSummaryDetailPage *>(nullptr);
    };
    std::unique_ptr<WeekSummaryDetailPage> timed(
        build({ { QStringLiteral("weekStart"), QStringLiteral("2025-03-03T15:20:00") } }));
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(timed->weekStart(), kSummaryMonday);
    // 2025-03-09 is a Sunday: the week starting on Sunday is that day, on Monday the 3rd.
    std::unique_ptr<WeekSummaryDetailPage> current(build({}));
    EXPECT_EQ(current->weekStart(), QDateTime(QDate(2025, 3, 9), QTime(0, 0)));
    drive(SpUtil::putInt(QStringLiteral("week_start_from"), 1));
    std::unique_ptr<WeekSummaryDetailPage> mondayFirst(build({}));
    EXPECT_EQ(mondayFirst->weekStart(), kSummaryMonday);
}

// A summary written on the page is there after the program restarts: the database is closed and
// opened again, and the week's page shows the text.
TEST_F(WeekSummaryPageTest, SummarySurvivesARestart)
{
    WeekSummaryDetailPage *page = openPage();
    type(page, QStringLiteral("坚持跑步"));
    ASSERT_TRUE(savedAsShown(page));
    waitForData();
    delete page;
    settle();

    DBHelper::resetForTests();
    restart();
    DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
    WeekSummaryDetailPage *reopened = openPage();
    EXPECT_EQ(textOf(reopened), QStringLiteral("坚持跑步\n"));
    EXPECT_EQ(label(reopened, "week_summary_count"), QStringLiteral("共4字"));
}
