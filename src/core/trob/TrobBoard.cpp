/*
 * Keeps the chosen tab, supplies the board's labels and period rules, and feeds one tab's list
 * from a live query. The list is tied to the signed-in user: followUserId returns the current id
 * for the first query and calls back when the id changes, upon which the list drops its query and
 * starts another.
 */
#include "core/trob/TrobBoard.h"

#include "core/account/UserInfo.h"
#include "core/base/SpUtil.h"
#include "core/calendar/MyTimeUtil.h"
#include "core/db/TrobDao.h"

namespace tarnwick {

namespace {

// Applied to the stored value on construction: a stored 9 opens tab 0, whereas setTrobType ignores
// a 9 and keeps the current tab.
qint64 validTab(qint64 tab)
{
    return tab >= 0 && tab <= 6 ? tab : 0;
}

QString boardDayText(QDate day)
{
    static const QStringList weekdays { QStringLiteral("周一"), QStringLiteral("周二"),
        QStringLiteral("周三"), QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
        QStringLiteral("周日") };
    // dayOfWeek counts Monday as 1 and Sunday as 7, hence the minus one. The day must be valid, as
    // an invalid date has day of week 0.
    return QStringLiteral("%1月%2日（%3）")
        .arg(day.month())
        .arg(day.day())
        .arg(weekdays.at(day.dayOfWeek() - 1));
}

} // namespace

TrobTypeNotifier::TrobTypeNotifier()
    : Notifier<qint64>(validTab(SpUtil::getInt(kKey, 0)))
{
}

void TrobTypeNotifier::setTrobType(qint64 trobType)
{
    if (trobType < 0 || trobType > 6) {
        return;
    }
    set(trobType);
    SpUtil::saveData<qint64>(kKey, trobType);
}

const QList<qint64> &TrobBoard::tabOrder()
{
    static const QList<qint64> order { 1, 2, 3, 4, 5, 6, 0 };
    return order;
}

QString TrobBoard::tabPrefix(qint64 tab)
{
    switch (tab) {
    case 1:
        return QStringLiteral("今日·");
    case 2:
        return QStringLiteral("本周·");
    case 3:
        return QStringLiteral("当月·");
    case 4:
        return QStringLiteral("季度·");
    case 5:
        return QStringLiteral("今年·");
    case 6:
        return QStringLiteral("此生·");
    default:
        return QStringLiteral("过期·");
    }
}

QString TrobBoard::startText(qint64 trobType)
{
    return MyTimeUtil::getStartTime(trobType).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

Trob TrobBoard::newMark(const QString &todoIndexId, qint64 trobType)
{
    Trob mark;
    mark.trobIndexId.clear();
    mark.todoIndexId = todoIndexId;
    mark.trobType = trobType;
    mark.startDate = startText(trobType);
    mark.userId = -1;
    return mark;
}

qint64 TrobBoard::periodForAdd(qint64 tab, const TrobSetting &setting)
{
    if (tab >= 1 && tab <= 6) {
        return tab;
    }
    // Periods are tried in tab order: with 1 hidden and 2 shown, the answer is 2.
    for (qint64 period : tabOrder()) {
        if (period != 0 && setting.showsTab(period)) {
            return period;
        }
    }
    return 1;
}

QString TrobBoard::weekRangeText(QDate today)
{
    // On a Thursday this adds 1 - 4 = -3 days; on a Monday it adds none.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    return boardDayText(monday) + QStringLiteral("至") + boardDayText(monday.addDays(6));
}

qint64 TrobBoard::followUserId(
    ProviderContainer &c, QObject *context, std::function<void(qint64 userId)> changed)
{
    UserInfoNotifier *user = &c.read(userInfoProvider);
    // The last id is shared with the connected lambda and outlives this call. Comparing against it
    // filters out changes of the user data that leave the id alone.
    auto last = std::make_shared<qint64>(user->value().userId);
    QObject::connect(user, &NotifierBase::changed, context, [user, last, changed = std::move(changed)] {
        if (user->value().userId != *last) {
            *last = user->value().userId;
            changed(*last);
        }
    });
    return *last;
}

TrobListStream::TrobListStream(qint64 tab, ProviderContainer &c)
    : m_tab(tab)
{
    m_userId = TrobBoard::followUserId(c, this, [this](qint64 userId) {
        m_userId = userId;
        restart();
    });
    // followUserId does not call back for the current id, so the first query starts here, once
    // m_userId is set.
    restart();
}

TrobListStream::~TrobListStream() = default;

void TrobListStream::restart()
{
    setLoading();
    // The old query goes first, with its connections: no late result of it arrives.
    m_query.reset();
    m_query = TrobDao::instance().watchTodoInTrobOrdered(m_tab, m_tab == 0, m_userId);
    m_query->listenTaking(
        this, [this](QList<TodoWithCategory> &&rows) { setValue(std::move(rows)); },
        [this](const QString &error) { setError(error); });
}

} // namespace tarnwick
