#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/entry/InputModeNotifier.h"
#include "core/entry/InputtingCoreDataNotifier.h"

#include "common/TestEnvironment.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <gtest/gtest.h>

#include <functional>

using namespace tarnwick;
using tarnwick::test::processTempDir;

namespace {

const QDateTime kEarlier(QDate(2025, 3, 1), QTime(8, 0));
const QDateTime kLater(QDate(2025, 3, 20), QTime(15, 30));

// Each test starts with nothing stored for the pending entry, on a fresh provider container.
class InputtingCoreDataNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!SpUtil::instance()) {
            ASSERT_NE(QCoro::waitFor(SpUtil::initAt(processTempDir() + QStringLiteral("/entry-settings.json"))),
                nullptr);
        }
        for (const QString &key : { InputtingCoreDataNotifier::kTitleKey, InputtingCoreDataNotifier::kContentKey,
                 InputtingCoreDataNotifier::kCategoryKey }) {
            QCoro::waitFor(SpUtil::remove(key));
        }
    }
    void TearDown() override
    {
        SpUtil::flush();
        QCoreApplication::processEvents();
    }
    // A new notifier as a restart would make it.
    std::unique_ptr<InputtingCoreDataNotifier> fresh()
    {
        return std::make_unique<InputtingCoreDataNotifier>(m_container.container());
    }
    static QString stored(const QString &key) { return SpUtil::getString(key, QStringLiteral("<none>")); }

    ScopedProviderContainer m_container;
};

} // namespace

// Who may overwrite the date and time, from each origin: hand-made choices always win, a
// recognised phrase is locked out by a hand-made choice, a preset by a recognised phrase (and
// after a hand-made choice a preset is written while the origin stays manual); the clearing
// calls reset the origin.
TEST_F(InputtingCoreDataNotifierTest, OriginTable)
{
    using N = InputtingCoreDataNotifier;
    const std::function<void(N &)> into[] = {
        [](N &) {},
        [](N &n) { n.setDateManual(kEarlier); },
        [](N &n) { n.setDateFromNLP(kEarlier); },
        [](N &n) { n.setDatePreselected(kEarlier); },
    };
    const TimeSource origins[] = { TimeSource::none, TimeSource::manual, TimeSource::naturalLanguage,
        TimeSource::preselected };
    struct Outcome
    {
        bool applied;
        TimeSource origin;
    };
    constexpr TimeSource none = TimeSource::none, manual = TimeSource::manual,
                         nlp = TimeSource::naturalLanguage, pre = TimeSource::preselected;
    const auto laterDay = [](const N &n) { return n.value().dateDay == 20; };
    const auto laterTime = [](const N &n) { return n.value().timeHour == 15; };
    const auto noDate = [](const N &n) { return n.value().dateYear == 0; };
    struct Row
    {
        const char *call;
        std::function<void(N &)> run;
        std::function<bool(const N &)> applied;
        Outcome from[4]; // none, manual, naturalLanguage, preselected
    };
    const QList<Row> rows {
        { "setDateManual", [](N &n) { n.setDateManual(kLater); }, laterDay,
            { { true, manual }, { true, manual }, { true, manual }, { true, manual } } },
        { "setTimeManual", [](N &n) { n.setTimeManual(kLater); }, laterTime,
            { { true, manual }, { true, manual }, { true, manual }, { true, manual } } },
        { "setNewCoreDataManual",
            [](N &n) { n.setNewCoreDataManual(n.value().copyWith({ .dateDay = 20 })); }, laterDay,
            { { true, manual }, { true, manual }, { true, manual }, { true, manual } } },
        { "setDateFromNLP", [](N &n) { n.setDateFromNLP(kLater); }, laterDay,
            { { true, nlp }, { false, manual }, { true, nlp }, { true, nlp } } },
        { "setTimeFromNLP", [](N &n) { n.setTimeFromNLP(kLater); }, laterTime,
            { { true, nlp }, { false, manual }, { true, nlp }, { true, nlp } } },
        { "setDatePreselected", [](N &n) { n.setDatePreselected(kLater); }, laterDay,
            { { true, pre }, { true, manual }, { false, nlp }, { true, pre } } },
        { "setDateTimePreselected", [](N &n) { n.setDateTimePreselected(kLater); }, laterTime,
            { { true, pre }, { true, manual }, { false, nlp }, { true, pre } } },
        { "clearNaturalLanguageDateTime", [](N &n) { n.clearNaturalLanguageDateTime(); }, noDate,
            { { true, none }, { false, manual }, { true, none }, { false, pre } } },
        { "clearCoreData", [](N &n) { n.clearCoreData(); }, noDate,
            { { true, none }, { true, none }, { true, none }, { true, none } } },
        { "clearTimeManual", [](N &n) { n.clearTimeManual(); }, [](const N &) { return true; },
            { { true, none }, { true, none }, { true, none }, { true, none } } },
        { "clearDateAndTimeAndNotice", [](N &n) { n.clearDateAndTimeAndNotice(); }, noDate,
            { { true, none }, { true, none }, { true, none }, { true, none } } },
    };
    for (const Row &row : rows) {
        for (int start = 0; start < 4; ++start) {
            const auto n = fresh();
            into[start](*n);
            ASSERT_EQ(n->timeSource(), origins[start]);
            row.run(*n);
            const Outcome &want = row.from[start];
            EXPECT_EQ(row.applied(*n), want.applied) << row.call << " from " << start;
            EXPECT_EQ(n->timeSource(), want.origin) << row.call << " from " << start;
        }
    }
}

// A preset refused while a phrase is recognised comes back when the phrase goes; a date-only
// preset is not remembered, so removing the phrase then leaves no date.
TEST_F(InputtingCoreDataNotifierTest, RememberedPreset)
{
    auto n = fresh();
    n->setDateFromNLP(kEarlier);
    n->setDateTimePreselected(kLater);
    EXPECT_EQ(n->value().dateDay, 1);
    n->clearNaturalLanguageDateTime();
    EXPECT_EQ(n->timeSource(), TimeSource::preselected);
    EXPECT_EQ(n->value().dateDay, 20);
    EXPECT_EQ(n->value().timeHour, 15);
    EXPECT_EQ(n->value().timeMinute, 30);

    n = fresh();
    n->setDatePreselected(kLater);
    n->setDateFromNLP(kEarlier);
    n->clearNaturalLanguageDateTime();
    EXPECT_EQ(n->value().dateYear, 0);
    EXPECT_EQ(n->timeSource(), TimeSource::none);
}

// The reminder a recognised phrase set goes with the phrase; reminders that were there before it
// come back; without a list the phrase keeps the reminders.
TEST_F(InputtingCoreDataNotifierTest, PhraseRemindersGoWithThePhrase)
{
    auto n = fresh();
    n->setDateFromNLP(kLater);
    n->setTimeFromNLP(kLater, QList<qint64> { 600000 });
    EXPECT_EQ(n->value().todoNoticeList, QStringLiteral("[600000]"));
    n->clearNaturalLanguageDateTime();
    EXPECT_EQ(n->value().todoNoticeList, QStringLiteral("[]"));
    EXPECT_EQ(n->value().dateYear, 0);
    EXPECT_EQ(n->value().timeHour, -1);

    n = fresh();
    n->setNewCoreData(n->value().copyWith({ .todoNoticeList = QStringLiteral("[0, 300000]") }));
    n->setTimeFromNLP(kLater);
    EXPECT_EQ(n->value().todoNoticeList, QStringLiteral("[0, 300000]"));
    n->setTimeFromNLP(kLater, QList<qint64> { 0 });
    EXPECT_EQ(n->value().todoNoticeList, QStringLiteral("[0]"));
    n->clearNaturalLanguageDateTime();
    EXPECT_EQ(n->value().todoNoticeList, QStringLiteral("[0, 300000]"));
}

// Title, description and category survive a restart, nothing else does; clearing keeps the
// category; a deleted category is forgotten also in the store.
TEST_F(InputtingCoreDataNotifierTest, StoredFieldsAndDeletedCategory)
{
    auto n = fresh();
    EXPECT_EQ(n->value(), InputtingCoreDataNotifier::defaultEntry());
    EXPECT_EQ(n->value().endCount, 2);
    EXPECT_EQ(n->value().repeatPeriod, 1);
    EXPECT_EQ(n->value().timeZone, 8);
    EXPECT_EQ(n->value().userId, -1);
    EXPECT_EQ(n->timeSource(), TimeSource::none);

    n->setNewCoreData(Todo { .categoryIndexId = QStringLiteral("c1"), .title = QStringLiteral("买菜"),
        .content = QStringLiteral("两斤") });
    n->setDateManual(kLater);
    n = fresh();
    EXPECT_EQ(n->value().title, QStringLiteral("买菜"));
    EXPECT_EQ(n->value().content, QStringLiteral("两斤"));
    EXPECT_EQ(n->value().categoryIndexId, QStringLiteral("c1"));
    EXPECT_EQ(n->value().dateYear, 0);

    n->setCategoryIndexId(QStringLiteral("c2"));
    n->clearCoreData();
    EXPECT_EQ(n->value().categoryIndexId, QStringLiteral("c2"));
    EXPECT_EQ(n->value().title, QString());
    EXPECT_EQ(stored(InputtingCoreDataNotifier::kTitleKey), QString());
    EXPECT_EQ(stored(InputtingCoreDataNotifier::kCategoryKey), QStringLiteral("c1"));

    // c1 is deleted while only the store still names it, then c2 while the entry is in it.
    n->forgetDeletedCategory(QStringLiteral("c1"));
    EXPECT_EQ(n->value().categoryIndexId, QStringLiteral("c2"));
    EXPECT_EQ(stored(InputtingCoreDataNotifier::kCategoryKey), QString());
    n->setNewCoreData(n->value());
    n->forgetDeletedCategory(QStringLiteral("c2"));
    EXPECT_EQ(n->value().categoryIndexId, QString());
    EXPECT_EQ(fresh()->value().categoryIndexId, QString());
}

// Clearing the scheduling keeps the occurrence counter and everything outside scheduling.
TEST_F(InputtingCoreDataNotifierTest, ClearDateAndTimeAndNotice)
{
    auto n = fresh();
    n->setNewCoreData(Todo { .importantLevel = 2, .title = QStringLiteral("周报"), .todoNoticeList = QStringLiteral("[0]"),
        .dateYear = 2025, .dateMonth = 3, .dateDay = 7, .timeHour = 9, .timeMinute = 0, .repeatMode = 2,
        .endCount = 5, .number = 3, .repeatPeriod = 2 });
    n->clearDateAndTimeAndNotice();
    const Todo &t = n->value();
    EXPECT_EQ(t.number, 3);
    EXPECT_EQ(t.endCount, 2);
    EXPECT_EQ(t.repeatPeriod, 1);
    EXPECT_EQ(t.repeatMode, 0);
    EXPECT_EQ(t.dateYear, 0);
    EXPECT_EQ(t.timeHour, -1);
    EXPECT_EQ(t.todoNoticeList, QStringLiteral("[]"));
    EXPECT_EQ(t.title, QStringLiteral("周报"));
    EXPECT_EQ(t.importantLevel, 2);

    n->setDateTime2(kLater);
    EXPECT_EQ(n->value().dateDay2, 20);
    EXPECT_EQ(n->value().timeMinute2, 30);
    EXPECT_EQ(n->value().isPeriod, 0);
}

// The entry panel's record kind comes back from the settings as stored when it is a kind (1 to
// 3); any other stored number starts as a task and is stored so, never as a kind the panel does
// not know.
TEST_F(InputtingCoreDataNotifierTest, StoredInputModeOutsideTheKindsFallsBackToTask)
{
    const QString key = QStringLiteral("state_input_mode_index");
    const struct
    {
        qint64 stored, expected;
    } cases[] = { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 0, 1 }, { 4, 1 }, { -1, 1 }, { 99, 1 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        QCoro::waitFor(SpUtil::putInt(key, c.stored));
        ScopedProviderContainer restart;
        EXPECT_EQ(restart.container().read(inputModeProvider).value(), c.expected);
        EXPECT_EQ(SpUtil::getInt(key, -100), c.expected);
    }
    QCoro::waitFor(SpUtil::remove(key));
}
