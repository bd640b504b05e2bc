#include "core/entry/InputtingCoreDataNotifier.h"

#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"

#include <QStringList>

namespace tarnwick {

namespace {

// A free function because the constructor needs its result for the base class, before the
// notifier's own members exist.
Todo storedEntry()
{
    Todo entry = InputtingCoreDataNotifier::defaultEntry();
    entry.title = SpUtil::getString(InputtingCoreDataNotifier::kTitleKey, QString());
    entry.content = SpUtil::getString(InputtingCoreDataNotifier::kContentKey, QString());
    entry.categoryIndexId = SpUtil::getString(InputtingCoreDataNotifier::kCategoryKey, QString());
    return entry;
}

// Written without waiting: the store applies writes in order, and later reads see them at once.
void putText(const QString &key, const QString &value)
{
    SpUtil::putString(key, value);
}

// Leaves the time of day alone. An invalid QDate yields 0 for year, month and day, the same values
// the clearing methods write for no date.
Todo withDate(const Todo &todo, const QDate &date)
{
    return todo.copyWith({ .dateYear = date.year(), .dateMonth = date.month(), .dateDay = date.day() });
}

// Seconds are dropped. An invalid QTime yields -1 for hour and minute, which matches the cleared
// state.
Todo withTime(const Todo &todo, const QTime &time)
{
    return todo.copyWith({ .timeHour = time.hour(), .timeMinute = time.minute() });
}

QString dateText(const QDateTime &t)
{
    return t.date().toString(Qt::ISODate);
}

// Used for log lines only, so the parts are not padded: five past nine reads "9:5".
QString timeText(const QDateTime &t)
{
    return QStringLiteral("%1:%2").arg(t.time().hour()).arg(t.time().minute());
}

// "[600000]", "[0, 300000]": the reminder list as the record stores it.
QString noticeListText(const QList<qint64> &values)
{
    // An empty list gives "[]", the same text the clearing methods write.
    QStringList parts;
    for (qint64 value : values) {
        parts.append(QString::number(value));
    }
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

InputtingCoreDataNotifier::InputtingCoreDataNotifier(ProviderContainer &container)
    : Notifier<Todo>(storedEntry())
    , m_container(container)
{
}

Todo InputtingCoreDataNotifier::defaultEntry()
{
    return Todo {};
}

// Called when the whole record is replaced. Setters for single fields do not come through here, so
// the stored category can differ from the one in the record.
void InputtingCoreDataNotifier::store(const Todo &todo)
{
    putText(kTitleKey, todo.title);
    putText(kContentKey, todo.content);
    putText(kCategoryKey, todo.categoryIndexId);
}

// Every change of origin goes through here, including the change to naturalLanguage. In that case
// the saved reminders are kept, because one phrase may call setDateFromNLP and then
// setTimeFromNLP; any other origin makes them obsolete.
void InputtingCoreDataNotifier::leaveRecognition(TimeSource next)
{
    if (next != TimeSource::naturalLanguage) {
        m_noticesBeforePhrase.reset();
    }
    m_timeSource = next;
}

void InputtingCoreDataNotifier::setNewCoreData(const Todo &todo)
{
    set(todo);
    store(todo);
}

void InputtingCoreDataNotifier::setNewCoreDataManual(const Todo &todo)
{
    // With the origin at manual, later recognised dates and times are refused until a clearing
    // method resets it.
    leaveRecognition(TimeSource::manual);
    set(todo);
    store(todo);
}

void InputtingCoreDataNotifier::clearCoreData()
{
    leaveRecognition(TimeSource::none);
    m_preselected.reset();
    Todo entry = defaultEntry();
    // The category is copied from the current record before that record is replaced. Its stored
    // key is not touched below, so a restart still brings back the category stored last.
    entry.categoryIndexId = value().categoryIndexId;
    set(entry);
    putText(kTitleKey, QString());
    putText(kContentKey, QString());
}

// Changes the record but not kCategoryKey, which is why forgetDeletedCategory has to check both
// places.
void InputtingCoreDataNotifier::setCategoryIndexId(const QString &categoryIndexId)
{
    set(value().copyWith({ .categoryIndexId = categoryIndexId }));
}

void InputtingCoreDataNotifier::forgetDeletedCategory(const QString &categoryIndexId)
{
    // An empty id stands for the inbox, which is no category that could be deleted.
    if (categoryIndexId.isEmpty()) {
        return;
    }
    if (value().categoryIndexId == categoryIndexId) {
        setCategoryIndexId(QString());
    }
    // The stored category lags behind the record: it may name the deleted one even when the
    // record has moved on, and would bring it back at the next start.
    if (SpUtil::getString(kCategoryKey, QString()) == categoryIndexId) {
        putText(kCategoryKey, QString());
    }
}

void InputtingCoreDataNotifier::setParentIndexId(const QString &parentIndexId)
{
    set(value().copyWith({ .parentIndexId = parentIndexId }));
}

void InputtingCoreDataNotifier::setAssignedToUserId(qint64 userId)
{
    set(value().copyWith({ .assignedToUserId = userId }));
}

void InputtingCoreDataNotifier::triggerTitleControllerRefresh()
{
    // A counter rather than a flag: each request produces a value different from the last, even
    // though the title is the same.
    m_container.read(titleControllerRefreshTriggerProvider).update([](qint64 n) { return n + 1; });
}

void InputtingCoreDataNotifier::setDateManual(const QDateTime &date)
{
    LogUtil::d(QStringLiteral("setDateManual: %1-%2-%3, source: manual")
                   .arg(date.date().year())
                   .arg(date.date().month())
                   .arg(date.date().day()));
    leaveRecognition(TimeSource::manual);
    set(withDate(value(), date.date()));
}

void InputtingCoreDataNotifier::setTimeManual(const QDateTime &time)
{
    LogUtil::d(QStringLiteral("setTimeManual: ") + timeText(time) + QStringLiteral(", source: manual"));
    leaveRecognition(TimeSource::manual);
    set(withTime(value(), time.time()));
}

// The date stays, but as the origin becomes none, a phrase recognised afterwards may replace it.
// The remembered preset is dropped too, so it cannot bring the cleared time back.
void InputtingCoreDataNotifier::clearTimeManual()
{
    leaveRecognition(TimeSource::none);
    m_preselected.reset();
    set(value().copyWith({ .todoNoticeList = QStringLiteral("[]"), .timeHour = -1, .timeMinute = -1 }));
}

void InputtingCoreDataNotifier::clearDateAndTimeAndNotice()
{
    leaveRecognition(TimeSource::none);
    m_preselected.reset();
    const Todo defaults = defaultEntry();
    // Works on a copy and publishes once at the end, so listeners do not see a half-cleared
    // schedule. Title, category, parent and assignee are carried over unchanged.
    Todo t = value();
    t.todoNoticeList = QStringLiteral("[]");
    t.dateYear = t.dateMonth = t.dateDay = 0;
    t.dateYear2 = t.dateMonth2 = t.dateDay2 = 0;
    // Times use -1 because 0 is a real hour and minute: 0:00 is midnight.
    t.timeHour = t.timeMinute = t.timeHour2 = t.timeMinute2 = -1;
    t.isAllDay = 0;
    t.isPeriod = 0;
    t.repeatMode = t.lunarMode = t.endMode = 0;
    t.endCount = defaults.endCount;
    t.endDateYear = t.endDateMonth = t.endDateDay = 0;
    t.festivalMode = t.workMode = 0;
    t.selectedWeeks = QStringLiteral("[]");
    t.selectedMonths = QStringLiteral("[]");
    t.selectedYearsMonth = t.selectedYearsDay = t.selectedYearsMonthLunar = t.selectedYearsDayLunar = 0;
    t.repeatPeriod = defaults.repeatPeriod;
    t.isJumpWeekends = 0;
    t.timeZoneMode = 0;
    t.timeZone = defaults.timeZone;
    set(t);
}

void InputtingCoreDataNotifier::setDateFromNLP(const QDateTime &date)
{
    // Only a hand-made choice blocks a phrase; a preset or an earlier phrase is overwritten.
    if (m_timeSource == TimeSource::manual) {
        LogUtil::d(
            QStringLiteral("setDateFromNLP: 被手动选择阻止, 当前时间来源: ") + timeSourceText(m_timeSource));
        return;
    }
    LogUtil::d(
        QStringLiteral("setDateFromNLP: ") + dateText(date) + QStringLiteral(", source: naturalLanguage"));
    leaveRecognition(TimeSource::naturalLanguage);
    set(withDate(value(), date.date()));
}

void InputtingCoreDataNotifier::setTimeFromNLP(const QDateTime &time, std::optional<QList<qint64>> notices)
{
    if (m_timeSource == TimeSource::manual) {
        LogUtil::d(
            QStringLiteral("setTimeFromNLP: 被手动选择阻止, 当前时间来源: ") + timeSourceText(m_timeSource));
        return;
    }
    LogUtil::d(
        QStringLiteral("setTimeFromNLP: ") + timeText(time) + QStringLiteral(", source: naturalLanguage"));
    leaveRecognition(TimeSource::naturalLanguage);
    Todo t = withTime(value(), time.time());
    if (notices) {
        // Saved once per recognition, since the same phrase may be analysed again as the title
        // grows. With "[]" at first, a 10-minute reminder gives "[600000]"; if a second call
        // brings "[300000]", the saved text is still "[]" and not the phrase's own earlier
        // reminder.
        if (!m_noticesBeforePhrase) {
            m_noticesBeforePhrase = t.todoNoticeList;
        }
        t.todoNoticeList = noticeListText(*notices);
    }
    set(t);
}

void InputtingCoreDataNotifier::clearNaturalLanguageDateTime()
{
    LogUtil::d(QStringLiteral("clearNaturalLanguageDateTime: 清除自然语言识别时恢复预设时间, _timeSource: ")
        + timeSourceText(m_timeSource) + QStringLiteral(", _preselectedDateTime: ")
        + (m_preselected ? m_preselected->toString(Qt::ISODate) : QStringLiteral("null")));
    // A hand-made or preset date does not belong to the phrase and must survive its removal.
    if (m_timeSource != TimeSource::naturalLanguage) {
        return;
    }
    // The reminder the phrase set goes with it: left behind it would read as a reminder at a time
    // of day on a dateless entry.
    Todo t = value();
    // Taken over before leaveRecognition below, which discards the saved list. Nothing is saved
    // when the phrase named no reminder, and the current list then stays.
    if (m_noticesBeforePhrase) {
        t.todoNoticeList = *m_noticesBeforePhrase;
    }
    if (!m_preselected) {
        leaveRecognition(TimeSource::none);
        t.dateYear = t.dateMonth = t.dateDay = 0;
        t.timeHour = t.timeMinute = -1;
    } else {
        LogUtil::d(
            QStringLiteral("clearNaturalLanguageTime: 恢复预设时间 ") + m_preselected->toString(Qt::ISODate));
        // The origin becomes preselected, not none, yet a new phrase can still replace the
        // restored date.
        leaveRecognition(TimeSource::preselected);
        t = withTime(withDate(t, m_preselected->date()), m_preselected->time());
    }
    set(t);
}

void InputtingCoreDataNotifier::clearNotice()
{
    set(value().copyWith({ .todoNoticeList = QStringLiteral("[]") }));
}

// Does not fill m_preselected, so a date given here is not what clearNaturalLanguageDateTime
// restores.
void InputtingCoreDataNotifier::setDatePreselected(const QDateTime &date)
{
    if (m_timeSource == TimeSource::naturalLanguage) {
        LogUtil::d(QStringLiteral("setDatePreselected: 被自然语言识别阻止, 当前时间来源: ")
            + timeSourceText(m_timeSource));
        return;
    }
    // The date is still written, but the origin remains manual so that a later phrase cannot
    // replace it.
    if (m_timeSource == TimeSource::manual) {
        LogUtil::d(QStringLiteral("setDatePreselected: ") + dateText(date)
            + QStringLiteral(", 手动选择后的预设 -> manual"));
    } else {
        LogUtil::d(QStringLiteral("setDatePreselected: ") + dateText(date)
            + QStringLiteral(", source: preselected"));
        leaveRecognition(TimeSource::preselected);
    }
    set(withDate(value(), date.date()));
}

void InputtingCoreDataNotifier::setDateTimePreselected(const QDateTime &dateTime)
{
    // Remembered even when refused now: it comes back when the recognised phrase goes.
    m_preselected = dateTime;
    const QString shown = dateText(dateTime) + QLatin1Char(' ') + timeText(dateTime);
    // Example: with a phrase in force, a preset of 3 May 9:00 leaves the record as it is; once the
    // phrase goes, clearNaturalLanguageDateTime writes 3 May 9:00.
    if (m_timeSource == TimeSource::naturalLanguage) {
        LogUtil::d(QStringLiteral("setDateTimePreselected: 被自然语言识别阻止, 当前时间来源: ")
            + timeSourceText(m_timeSource));
        return;
    }
    if (m_timeSource == TimeSource::manual) {
        LogUtil::d(QStringLiteral("setDateTimePreselected: ") + shown
            + QStringLiteral(", 手动选择后的预设 -> manual"));
    } else {
        LogUtil::d(
            QStringLiteral("setDateTimePreselected: ") + shown + QStringLiteral(", source: preselected"));
        leaveRecognition(TimeSource::preselected);
    }
    set(withTime(withDate(value(), dateTime.date()), dateTime.time()));
}

// Sets the end of a period without touching the origin or isPeriod; clearNaturalLanguageDateTime
// leaves these end fields alone as well.
void InputtingCoreDataNotifier::setDateTime2(const QDateTime &end)
{
    set(value().copyWith({ .dateYear2 = end.date().year(),
        .dateMonth2 = end.date().month(),
        .dateDay2 = end.date().day(),
        .timeHour2 = end.time().hour(),
        .timeMinute2 = end.time().minute() }));
}

void installPendingEntryCategoryHooks(CategoryHooks &hooks)
{
    // Read at each call: the container holds the pending entry, created on first use.
    const auto pending = [] { return &globalProviderContainer().read(inputtingCoreDataProvider); };
    hooks.pendingEntryCategoryIndexId = [pending] { return pending()->value().categoryIndexId; };
    hooks.setPendingEntryCategoryIndexId
        = [pending](const QString &categoryIndexId) { pending()->setCategoryIndexId(categoryIndexId); };
    // Goes through forgetDeletedCategory rather than the plain setter, so the stored category is
    // corrected along with the record.
    hooks.pendingEntryCategoryDeleted
        = [pending](const QString &categoryIndexId) { pending()->forgetDeletedCategory(categoryIndexId); };
}

} // namespace tarnwick
