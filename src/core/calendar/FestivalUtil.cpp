#include "core/calendar/FestivalUtil.h"

#include "core/base/SpUtil.h"
#include "core/calendar/ChineseHolidayNotifier.h"
#include "core/calendar/LunarUtil.h"
#include "core/calendar/MyTimeUtil.h"
#include "core/calendar/RepeatRuleFormatError.h"
#include "core/model/Todo.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tarnwick {

namespace {

QDate dateOf(qint64 year, qint64 month, qint64 day)
{
    return MyTimeUtil::dateOf(year, month, day).date();
}

// Mathematical remainder, never negative.
qint64 floorMod(qint64 n, qint64 p)
{
    // The % operator keeps the sign of the dividend: -4 % 3 is -1, and adding 3 and reducing again
    // gives 2. p must be above 0, which the caller's minimum period of 1 ensures.
    return ((n % p) + p) % p;
}

// A JSON array of integers, decoded on first use.
class IntList
{
public:
    IntList(const char *field, const QString &text)
        : m_field(QString::fromLatin1(field))
        , m_text(text)
    {
    }

    bool contains(int value)
    {
        // Decoding waits until a candidate is tested against the list, so a malformed weekday text
        // does not disturb a daily or yearly rule.
        if (!m_decoded) {
            decode();
        }
        for (const QJsonValue &element : std::as_const(m_array)) {
            // Compared by numeric value: a text element never matches.
            if (element.isDouble() && element.toDouble() == value) {
                return true;
            }
        }
        return false;
    }

private:
    void decode()
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(m_text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isArray()) {
            throw RepeatRuleFormatError(m_field, m_text);
        }
        m_array = document.array();
        // Set after a successful parse, so a bad text throws again on a repeated call instead of
        // reading as an empty list.
        m_decoded = true;
    }

    QString m_field;
    QString m_text;
    QJsonArray m_array;
    bool m_decoded = false;
};

// Number of days to scan. A limit of 0 means the rule has nothing to match: the loop is skipped,
// and an empty list text is not parsed, which would throw.
int searchLimit(const FestivalUtil::RepeatRule &rule)
{
    switch (rule.repeatMode) {
    case 1:
        return 100;
    case 2:
        return rule.selectedWeeks.isEmpty() ? 0 : 700;
    case 3:
        return rule.selectedMonths.isEmpty() ? 0 : 3000;
    case 4:
        if (rule.lunarMode == 0) {
            return rule.selectedYearsMonth != 0 && rule.selectedYearsDay != 0 ? 3650 : 0;
        }
        if (rule.lunarMode == 1) {
            return rule.selectedYearsMonthLunar != 0 && rule.selectedYearsDayLunar != 0 ? 3650 : 0;
        }
        return 3650;
    case 5:
        return 100;
    default:
        return 1;
    }
}

int restState(const ChineseHolidayState &state, const QDate &date)
{
    const int key = date.year() * 10000 + date.month() * 100 + date.day();
    // Workdays are checked first, so a day present in both sets counts as an adjusted workday. 1
    // October 2024 has the key 20241001.
    if (state.workdays.contains(key)) {
        return FestivalUtil::AdjustedWorkday;
    }
    return state.holidays.contains(key) ? FestivalUtil::Holiday : FestivalUtil::Ordinary;
}

QDate firstDayOfWeek(const QDate &date, bool mondayFirst)
{
    const int weekday = date.dayOfWeek(); // 1 Monday … 7 Sunday
    // With Monday first, a Sunday goes back 6 days. With Sunday first, weekday % 7 turns Sunday
    // into 0, so it stays put and a Wednesday goes back 3.
    return date.addDays(mondayFirst ? 1 - weekday : -(weekday % 7));
}

} // namespace

FestivalUtil::RepeatRule FestivalUtil::RepeatRule::fromTodo(const Todo &todo)
{
    RepeatRule rule;
    // Unset fields (0) give an invalid date, which the search takes as a task without a date.
    rule.date = dateOf(todo.dateYear, todo.dateMonth, todo.dateDay);
    rule.repeatMode = todo.repeatMode;
    rule.repeatPeriod = todo.repeatPeriod;
    rule.selectedWeeks = todo.selectedWeeks;
    rule.selectedMonths = todo.selectedMonths;
    rule.lunarMode = todo.lunarMode;
    rule.selectedYearsMonth = todo.selectedYearsMonth;
    rule.selectedYearsDay = todo.selectedYearsDay;
    rule.selectedYearsMonthLunar = todo.selectedYearsMonthLunar;
    rule.selectedYearsDayLunar = todo.selectedYearsDayLunar;
    rule.endMode = todo.endMode;
    rule.endCount = todo.endCount;
    rule.number = todo.number;
    rule.endDate = dateOf(todo.endDateYear, todo.endDateMonth, todo.endDateDay);
    rule.festivalMode = todo.festivalMode;
    rule.workMode = todo.workMode;
    rule.isJumpWeekends = todo.isJumpWeekends;
    return rule;
}

int FestivalUtil::getDayRestState(const QDate &date)
{
    return restState(globalProviderContainer().read(chineseHolidayProvider).value(), date);
}

std::optional<QDate> FestivalUtil::getNextRepeatDate(
    const Todo &todo, const QDate &anchorDate, bool ignorePeriod)
{
    return getNextRepeatDateSub(RepeatRule::fromTodo(todo), anchorDate, ignorePeriod);
}

std::optional<QDate> FestivalUtil::getNextRepeatDateSub(
    const RepeatRule &rule, const QDate &anchorDate, bool ignorePeriod)
{
    // A task without a date has no next occurrence.
    if (!rule.date.isValid()) {
        return std::nullopt;
    }
    const int limit = searchLimit(rule);
    // number is the ordinal of the current occurrence: with endCount 2, occurrence 1 still has a
    // successor and occurrence 2 has none.
    if (rule.endMode == 1 && rule.number >= rule.endCount) {
        return std::nullopt;
    }
    // A period below 1 lies outside the data model; it counts as 1.
    const qint64 period = qMax<qint64>(rule.repeatPeriod, 1);
    const ChineseHolidayState &holidays = globalProviderContainer().read(chineseHolidayProvider).value();
    IntList weeks("selectedWeeks", rule.selectedWeeks);
    IntList monthDays("selectedMonths", rule.selectedMonths);

    // Candidates are calendar days, so a daylight-saving change never shifts one.
    for (int k = 1; k <= limit; ++k) {
        const QDate candidate = rule.date.addDays(k);
        // The end date itself is still allowed. End mode 2 without a valid end date ends the
        // series at the first candidate.
        if (rule.endMode == 2 && (!rule.endDate.isValid() || candidate > rule.endDate)) {
            return std::nullopt;
        }

        if (!ignorePeriod && rule.repeatMode >= 1 && rule.repeatMode <= 4) {
            // n is the distance from the anchor in the mode's unit (days, weeks, months or years);
            // candidates whose distance is not a multiple of the period are passed over.
            qint64 n = 0;
            switch (rule.repeatMode) {
            case 1:
                n = anchorDate.daysTo(candidate);
                break;
            case 2: {
                const bool mondayFirst = SpUtil::getInt(QStringLiteral("week_start_from"), 0) == 1;
                // Both operands are week starts, so the division by 7 is exact. The setting
                // matters for Sundays: counted from a Wednesday, the following Sunday is in the
                // same week with Monday first, but one week on with Sunday first.
                n = firstDayOfWeek(anchorDate, mondayFirst).daysTo(firstDayOfWeek(candidate, mondayFirst))
                    / 7;
                break;
            }
            case 3:
                // Counting months from year 0 carries across year ends: January 2025 minus
                // November 2024 is 24301 - 24299 = 2.
                n = (candidate.year() * 12 + candidate.month())
                    - (anchorDate.year() * 12 + anchorDate.month());
                break;
            case 4:
                n = candidate.year() - anchorDate.year();
                break;
            }
            if (floorMod(n, period) != 0) {
                continue;
            }
        }

        const int rest = restState(holidays, candidate);
        // Accepts the holiday without the mode's own test, so a Mondays rule can land on a
        // Thursday holiday. The period test above has still been applied unless ignorePeriod is
        // set.
        if (rest == Holiday && rule.festivalMode == 1) {
            return candidate;
        }
        if (rest == Holiday && rule.festivalMode == 2) {
            continue;
        }
        // Comes before the weekend skip, so a Saturday declared a working day is accepted even
        // when isJumpWeekends is 1.
        if (rest == AdjustedWorkday && rule.workMode == 1) {
            return candidate;
        }
        if (rest == AdjustedWorkday && rule.workMode == 2) {
            continue;
        }
        if ((rule.repeatMode == 1 || rule.repeatMode == 5) && rule.isJumpWeekends == 1
            && candidate.dayOfWeek() >= 6) {
            continue;
        }

        switch (rule.repeatMode) {
        case 1:
            return candidate;
        case 2:
            if (weeks.contains(candidate.dayOfWeek())) {
                return candidate;
            }
            break;
        case 3:
            // 32 in the list stands for the last day of the month, whatever its length: it matches
            // 28 February 2023 as well as 31 March.
            if (monthDays.contains(candidate.day())
                || (candidate.day() == candidate.daysInMonth() && monthDays.contains(32))) {
                return candidate;
            }
            break;
        case 4:
            if (rule.lunarMode != 0) {
                // The leap flag is not compared: in a year whose leap month repeats the chosen
                // month, both months match.
                const LunarDate lunar
                    = LunarUtil::solarToLunar(candidate.year(), candidate.month(), candidate.day());
                // Dates beyond the lunar tables convert to an invalid LunarDate and are passed
                // over.
                if (lunar.isValid() && lunar.month == rule.selectedYearsMonthLunar
                    && lunar.day == rule.selectedYearsDayLunar) {
                    return candidate;
                }
            } else if (candidate.month() == rule.selectedYearsMonth
                && candidate.day() == rule.selectedYearsDay) {
                return candidate;
            }
            break;
        case 5:
            // The gap counts from the task's own date; the rules above only decide whether an
            // earlier candidate wins.
            return getAiBinHaoSiDay(rule.date, rule.number);
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QDate FestivalUtil::getAiBinHaoSiDay(const QDate &date, qint64 occurrenceNumber)
{
    static constexpr int kGaps[] = { 1, 2, 3, 8 };
    // Occurrences 1 to 4 wait 1, 2, 3 and 8 days; other numbers, including 0 and below, wait 15.
    // The range test also guards the array index.
    const int gap = occurrenceNumber >= 1 && occurrenceNumber <= 4 ? kGaps[occurrenceNumber - 1] : 15;
    return date.addDays(gap);
}

qint64 FestivalUtil::getMaxShownRepeat(const Todo &todo)
{
    // Elements of a JSON array text; a text that is not an array has none.
    const auto count = [](const QString &text) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        return document.isArray() ? static_cast<qint64>(document.array().size()) : 0;
    };
    switch (todo.repeatMode) {
    case 1:
        return 366;
    case 2:
        // Multiplying before dividing keeps the fraction: seven weekdays give 7 * 366 / 7 = 366,
        // where 366 / 7 taken first would give 364.
        return todo.selectedWeeks.isEmpty() ? 0 : count(todo.selectedWeeks) * 366 / 7;
    case 3:
        return todo.selectedMonths.isEmpty() ? 0 : count(todo.selectedMonths) * 366 / 30;
    case 4:
        return 15;
    case 5:
        return 24;
    default:
        return 1;
    }
}

} // namespace tarnwick
