#include "core/db/DbDependencies.h"

#include "core/shell/Clock.h"
#include "core/shell/LogUtil.h"

#include <QRandomGenerator>

#include <stdexcept>

namespace tarnwick {

namespace {
qint64 defaultCurrentUserId()
{
    return -1;
}

bool defaultIsGuestMode()
{
    return true;
}

QDateTime defaultPeriodStart(int trobType)
{
    const QDate today = Clock::instance().today();
    QDate start;
    switch (trobType) {
    case 0:
    case 6:
        start = QDate(1990, 1, 1);
        break;
    case 1:
        start = today;
        break;
    case 2:
        start = today.addDays(1 - today.dayOfWeek());
        break;
    case 3:
        start = QDate(today.year(), today.month(), 1);
        break;
    case 4:
        start = QDate(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
        break;
    case 5:
        start = QDate(today.year(), 1, 1);
        break;
    default:
        throw std::invalid_argument(QStringLiteral("trobType非法:%1").arg(trobType).toStdString());
    }
    return start.startOfDay();
}

void defaultRequestCardRefresh(const QString &reason)
{
    LogUtil::d(QStringLiteral("HomeWidgetUtil update ") + reason);
}

QString defaultGenerateIndexId()
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 10; ++i) {
        suffix += QLatin1Char(digits[QRandomGenerator::global()->bounded(62)]);
    }
    return QStringLiteral("%1_%2_%3")
        .arg(DbDependencies::currentUserId())
        .arg(Clock::instance().nowMs())
        .arg(suffix);
}
} // namespace

std::function<qint64()> DbDependencies::currentUserId = defaultCurrentUserId;
std::function<bool()> DbDependencies::isGuestMode = defaultIsGuestMode;
std::function<QDateTime(int)> DbDependencies::periodStart = defaultPeriodStart;
std::function<void(const QString &)> DbDependencies::requestCardRefresh = defaultRequestCardRefresh;
std::function<QString()> DbDependencies::generateIndexId = defaultGenerateIndexId;

void DbDependencies::restoreDefaults()
{
    currentUserId = defaultCurrentUserId;
    isGuestMode = defaultIsGuestMode;
    periodStart = defaultPeriodStart;
    requestCardRefresh = defaultRequestCardRefresh;
    generateIndexId = defaultGenerateIndexId;
}

QString DbDependencies::periodStartText(const QDateTime &start)
{
    return start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace tarnwick
