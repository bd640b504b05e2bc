/*
 * Orders events through a chain of tie-breakers and picks the events a day lists. A sort builds
 * one comparator, which goes from pin, completion and abandonment through importance to the chosen
 * mode, then to the times and the row id, and stops at the first difference. It keeps the title
 * keys it has made until that sort ends. The day filters keep the list order, so the selected
 * day's list is filtered first and only what is left gets sorted.
 */
#include "core/schedule/ScheduleEventSortUtil.h"

#include "core/toolkit/TitlePinyinUtil.h"

#include <QHash>

#include <algorithm>

namespace tarnwick {

namespace {

// What the A–Z order compares. A title whose initial is "#" sorts after the others, whatever its
// pinyin.
struct ScheduleTitleKey
{
    QString pinyin;
    bool hashInitial = false;
};

// The earlier start comes first, then the earlier end: 9:00 to 9:30 goes before 9:00 to 10:00.
int compareByTime(const MyEvent &a, const MyEvent &b)
{
    if (a.startTime != b.startTime) {
        return a.startTime < b.startTime ? -1 : 1;
    }
    if (a.endTime != b.endTime) {
        return a.endTime < b.endTime ? -1 : 1;
    }
    return 0;
}

// Larger first: negative when a comes first.
int largerFirst(qint64 a, qint64 b)
{
    return a == b ? 0 : (a > b ? -1 : 1);
}

// The order of two events by the settings; negative when a comes first. Title keys are made
// once per task and kept for one sort.
class ScheduleEventOrder
{
public:
    // Priority mode switches the importance step on even without importantTop, which is why it
    // needs no work in the mode switch.
    ScheduleEventOrder(bool importantTop, ScheduleEventSortMode mode)
        : m_byImportance(importantTop || mode == ScheduleEventSortMode::priority)
        , m_mode(mode)
    {
    }

    int operator()(const MyEvent &ea, const MyEvent &eb)
    {
        const Todo &a = ea.todo();
        const Todo &b = eb.todo();
        if (int c = largerFirst(a.top, b.top)) {
            return c;
        }
        if (a.complete != b.complete) {
            return a.complete < b.complete ? -1 : 1;
        }
        if (a.complete == 1 && b.complete == 1) {
            if (int c = largerFirst(a.completeTime, b.completeTime)) {
                return c;
            }
        }
        if (a.deprecated != b.deprecated) {
            return a.deprecated < b.deprecated ? -1 : 1;
        }
        if (a.deprecated == 1 && b.deprecated == 1) {
            if (int c = largerFirst(a.deprecatedTime, b.deprecatedTime)) {
                return c;
            }
        }
        if (m_byImportance) {
            if (int c = largerFirst(a.importantLevel, b.importantLevel)) {
                return c;
            }
        }
        // Time and priority leave this at 0, so the start and end times decide next.
        int c = 0;
        switch (m_mode) {
        case ScheduleEventSortMode::createTimeDesc:
            c = largerFirst(a.generateTime, b.generateTime);
            break;
        case ScheduleEventSortMode::createTimeAsc:
            c = -largerFirst(a.generateTime, b.generateTime);
            break;
        case ScheduleEventSortMode::titleAz: {
            // This key must be a copy: fetching the second key may insert into the hash, which can
            // move its entries and leave a reference to the first one dangling. The second may
            // stay a reference, as nothing is inserted after it.
            const ScheduleTitleKey ka = titleKey(ea);
            const ScheduleTitleKey &kb = titleKey(eb);
            if (ka.hashInitial != kb.hashInitial) {
                c = ka.hashInitial ? 1 : -1;
            } else if (ka.pinyin != kb.pinyin) {
                c = ka.pinyin < kb.pinyin ? -1 : 1;
            } else {
                c = largerFirst(a.generateTime, b.generateTime);
            }
            break;
        }
        case ScheduleEventSortMode::time:
        case ScheduleEventSortMode::priority:
            break;
        }
        if (c == 0) {
            c = compareByTime(ea, eb);
        }
        // A row without an id counts as 0. If even the ids are equal, the stable sort keeps the
        // incoming order.
        if (c == 0) {
            c = largerFirst(a.id.value_or(0), b.id.value_or(0));
        }
        return c;
    }

private:
    const ScheduleTitleKey &titleKey(const MyEvent &e)
    {
        const Todo &t = e.todo();
        // Occurrences of a repeating task share the task's index id, so its title is converted
        // once, not once per occurrence.
        const QString cacheKey = t.todoIndexId.isEmpty() ? e.id() : t.todoIndexId;
        auto it = m_titleKeys.find(cacheKey);
        if (it == m_titleKeys.end()) {
            ScheduleTitleKey k;
            k.pinyin = TitlePinyinUtil::buildPinyinKey(t.title);
            k.hashInitial = TitlePinyinUtil::buildInitial(t.title) == QLatin1String("#");
            it = m_titleKeys.insert(cacheKey, k);
        }
        return *it;
    }

    bool m_byImportance;
    ScheduleEventSortMode m_mode;
    QHash<QString, ScheduleTitleKey> m_titleKeys;
};

} // namespace

MyEventList ScheduleEventSortUtil::sortScheduleEvents(
    const MyEventList &events, bool importantTop, ScheduleEventSortMode mode)
{
    MyEventList sorted = events;
    if (sorted.size() < 2) {
        return sorted;
    }
    ScheduleEventOrder order(importantTop, mode);
    // The comparator is captured by reference because the algorithm may copy what it is given, and
    // a copied comparator would carry its own title cache.
    std::stable_sort(
        sorted.begin(), sorted.end(), [&](const MyEvent &a, const MyEvent &b) { return order(a, b) < 0; });
    return sorted;
}

MyEventList ScheduleEventSortUtil::eventsCovering(const MyEventList &events, const QDate &day)
{
    MyEventList out;
    for (const MyEvent &e : events) {
        // Both ends count: an event from 3 to 5 March is listed on the 3rd, 4th and 5th.
        if (e.startDate() <= day && day <= e.endDate()) {
            out.append(e);
        }
    }
    return out;
}

MyEventList ScheduleEventSortUtil::eventsStartingOn(const MyEventList &events, const QDate &day)
{
    MyEventList out;
    for (const MyEvent &e : events) {
        if (e.startDate() == day) {
            out.append(e);
        }
    }
    return out;
}

MyEventList ScheduleEventSortUtil::selectedDateEvents(
    const MyEventList &events, const QDate &day, const ScheduleSetting &setting)
{
    return sortScheduleEvents(eventsCovering(events, day), setting.importantTop, setting.sortMode());
}

} // namespace tarnwick
