/*
 * Holds the days off and adjusted working days as sets of numbers and renews them from the
 * installed HolidayFetcher. loadFromLocal() fills the sets from JSON texts in SpUtil and adds
 * nothing while that store is not open. refreshIfNeeded() runs one refresh at a time and shares
 * its outcome with callers who arrive meanwhile. The inner step uses the stored fetch day and
 * failure time to decide whether to ask at all, then saves the reply and reloads the state from
 * the store.
 */
#include "core/calendar/ChineseHolidayNotifier.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/calendar/HolidayFetcher.h"

#include <QCoro/QCoroSignal>
#include <QJsonDocument>
#include <QPointer>

#include <exception>

namespace tarnwick {

// One refresh in progress: callers that arrive while it runs wait for `finished`.
class HolidayRefreshFlight : public QObject
{
    Q_OBJECT
public:
    // Tells a caller holding the flight that the signal has already gone out; waiting for it then
    // would not end.
    bool done = false;
    std::exception_ptr error;

    void finish(std::exception_ptr e)
    {
        // Both fields are set before the signal, since waiting callers read error as soon as they
        // resume.
        done = true;
        error = std::move(e);
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();
};

namespace {

// Adds the days of one stored JSON text to `days`; a text that does not decode adds nothing.
void loadDays(const QString &key, QSet<int> &days)
{
    const QString text = SpUtil::getString(key, QString());
    if (text.isEmpty()) {
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        LogUtil::w(QStringLiteral("ChineseHolidayNotifier load local parse failed: ") + error.errorString());
        return;
    }
    if (!document.isArray()) {
        return;
    }
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject()) {
            continue;
        }
        // A bad element is skipped on its own and the remaining days still load.
        if (const auto day = ChineseHolidayNotifier::ymdToInt(element.toObject().value("date").toString())) {
            days.insert(*day);
        }
    }
}

// The stored day marks are compared as text, so writing and checking must use this one format.
QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

ChineseHolidayNotifier::ChineseHolidayNotifier()
    : Notifier<ChineseHolidayState>(build())
{
}

ChineseHolidayNotifier::~ChineseHolidayNotifier() = default;

ChineseHolidayState ChineseHolidayNotifier::loadFromLocal()
{
    ChineseHolidayState state;
    loadDays(kHolidaysJsonKey, state.holidays);
    loadDays(kWorkdaysJsonKey, state.workdays);
    return state;
}

// "2024-10-01" becomes 20241001. Exactly three integer parts are needed; empty text splits into a
// single part and so yields nothing.
std::optional<int> ChineseHolidayNotifier::ymdToInt(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    return numbers[0] * 10000 + numbers[1] * 100 + numbers[2];
}

QCoro::Task<void> ChineseHolidayNotifier::refreshIfNeeded()
{
    // This local shared pointer keeps the flight alive across the wait, even after m_inFlight is
    // cleared.
    std::shared_ptr<HolidayRefreshFlight> flight = m_inFlight;
    if (flight) {
        if (!flight->done) {
            co_await qCoro(flight.get(), &HolidayRefreshFlight::finished);
        }
    } else {
        flight = std::make_shared<HolidayRefreshFlight>();
        m_inFlight = flight;
        // The notifier may be destroyed during the wait, so members are reached through this guard
        // afterwards.
        QPointer<ChineseHolidayNotifier> self(this);
        std::exception_ptr error;
        try {
            co_await refreshIfNeededInner();
        } catch (...) {
            error = std::current_exception();
        }
        // Cleared before finish() so that a caller resumed by the signal who refreshes again
        // starts a new flight instead of joining the finished one.
        if (self && self->m_inFlight == flight) {
            self->m_inFlight.reset();
        }
        flight->finish(error);
    }
    // The caller who ran the refresh and those who waited get the same exception.
    if (flight->error) {
        std::rethrow_exception(flight->error);
    }
}

namespace {
// Nobody awaits the background task, so exceptions are caught and logged here or they would go
// unnoticed.
QCoro::Task<void> refreshHolidaysQuietly(ChineseHolidayNotifier *notifier)
{
    try {
        co_await notifier->refreshIfNeeded();
    } catch (const std::exception &e) {
        LogUtil::w(QStringLiteral("节假日数据刷新失败 %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        LogUtil::w(QStringLiteral("节假日数据刷新失败"));
    }
}
} // namespace

void ChineseHolidayNotifier::refreshInBackground()
{
    // The returned task is dropped on purpose; a QCoro coroutine runs on without its Task object.
    refreshHolidaysQuietly(this);
}

QCoro::Task<void> ChineseHolidayNotifier::refreshIfNeededInner()
{
    // Taken once before the request, so a fetch that crosses midnight counts for the day it began
    // and the new day can fetch again.
    const QString today = dayText(Clock::instance().today());
    if (SpUtil::getString(kLastFetchDayKey, QString()) == today) {
        co_return;
    }
    // The waiting time holds only within the day of the failure: a failure at 23:59 does not stop
    // an attempt at 00:01.
    if (SpUtil::getString(kLastFailDayKey, QString()) == today
        && Clock::instance().nowMs() - SpUtil::getInt(kLastFailTsKey, 0) < kRetryAfterFailureMs) {
        co_return;
    }
    HolidayFetcher *fetcher = HolidayFetcher::installed();
    if (!fetcher) {
        LogUtil::d(QStringLiteral("ChineseHolidayNotifier: no holiday source installed"));
        co_return;
    }

    // After the first suspension only this guard, static functions and constants are used, so the
    // reply is still saved if the notifier is gone.
    QPointer<ChineseHolidayNotifier> self(this);
    const HolidayFetcher::Reply reply = co_await fetcher->fetchChineseHoliday();
    if (reply.code == 200 && reply.data) {
        const auto json = [](const QList<ChineseHolidayItem> &items) {
            return QString::fromUtf8(
                QJsonDocument(ChineseHolidayData::itemsToJson(items)).toJson(QJsonDocument::Compact));
        };
        co_await SpUtil::putString(kHolidaysJsonKey, json(reply.data->holidays));
        co_await SpUtil::putString(kWorkdaysJsonKey, json(reply.data->workdays));
        // The day is marked only after both lists are stored. If the application stops in between,
        // the mark is missing and the next call fetches again.
        co_await SpUtil::putString(kLastFetchDayKey, today);
        co_await SpUtil::putString(kLastFailDayKey, QString());
        co_await SpUtil::putInt(kLastFailTsKey, 0);
        co_await SpUtil::putString(kMaxUpdateTimeKey, reply.data->maxUpdateTime);
        if (self) {
            // Reading back from the store sends fresh data through the same parsing as saved data.
            self->set(loadFromLocal());
        }
        co_return;
    }
    LogUtil::w(
        QStringLiteral("ChineseHolidayNotifier refresh failed: %1 %2").arg(reply.code).arg(reply.message));
    // A rejected sign-in is not the calendar's failure: the next call may try again at once.
    if (reply.code != HolidayFetcher::kTokenInvalid && reply.code != HolidayFetcher::kTokenExpired) {
        co_await SpUtil::putString(kLastFailDayKey, today);
        // The clock is read after the reply, so the waiting time counts from the end of the failed
        // request.
        co_await SpUtil::putInt(kLastFailTsKey, Clock::instance().nowMs());
    }
}

} // namespace tarnwick

#include "ChineseHolidayNotifier.moc"
