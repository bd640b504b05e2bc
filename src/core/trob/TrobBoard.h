#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/categories/StreamState.h"
#include "core/model/TodoWithCategory.h"
#include "core/model/Trob.h"
#include "core/trob/TrobSetting.h"

#include <QDate>

#include <functional>
#include <memory>

namespace tarnwick {

// The chosen tab of the board: 0 overdue, 1 day, 2 week, 3 month, 4 season, 5 year, 6 life.
// Kept under "trob_type"; a stored number outside 0..6 counts as 0.
class TrobTypeNotifier : public Notifier<qint64>
{
public:
    static inline const QString kKey = QStringLiteral("trob_type");
    TrobTypeNotifier();
    // Chooses a tab and stores it in the same call; a number outside 0..6 is ignored.
    void setTrobType(qint64 trobType);
};
inline const Provider<TrobTypeNotifier> trobTypeProvider { [](ProviderContainer &) {
    return std::make_unique<TrobTypeNotifier>();
} };

// The rules of the board that do not depend on widgets.
class TrobBoard
{
public:
    // The tabs in the order the tab row shows them: the six periods, then overdue.
    static const QList<qint64> &tabOrder();
    // "今日·", "本周·", "当月·", "季度·", "今年·", "此生·", "过期·".
    static QString tabPrefix(qint64 tab);
    // A new mark of `todoIndexId` for the current period of `trobType` (1..6), as the upload and
    // the lists expect it: no id yet, the period's start as local date-time text.
    static Trob newMark(const QString &todoIndexId, qint64 trobType);
    // The local date-time text of the start of the current period of a type.
    static QString startText(qint64 trobType);
    // The period a mark added from tab `tab` belongs to: the tab's own period, and on the
    // overdue tab, which is no period, the first period tab shown (the day when none is), so
    // that the new key task shows in a list.
    static qint64 periodForAdd(qint64 tab, const TrobSetting &setting);
    // Board weeks run Monday to Sunday whatever the calendar's first weekday: the week the board
    // calls this week, worded with its days ("12月14日（周一）至12月20日（周日）").
    static QString weekRangeText(QDate today);
    // The signed-in user's id now; `changed` runs with the new id whenever another user signs in
    // or out, while `context` lives. The board's queries are made afresh for the new account.
    static qint64 followUserId(
        ProviderContainer &c, QObject *context, std::function<void(qint64 userId)> changed);
};

// The live list of one tab for the signed-in user (0: the open tasks of past periods); a new
// query is made when the user changes. Runs again on changes of tasks, marks, categories, tags
// and links and when the day turns.
class TrobListStream : public StreamState<QList<TodoWithCategory>>
{
public:
    TrobListStream(qint64 tab, ProviderContainer &c);
    ~TrobListStream() override;
    qint64 tab() const { return m_tab; }

private:
    void restart();

    qint64 m_tab;
    qint64 m_userId = 0;
    std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> m_query;
};

} // namespace tarnwick
