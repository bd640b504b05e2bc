#include "core/db/DbDependencies.h"

#include "core/shell/HomeWidgetUtil.h"
#include "core/shell/SpUtil.h"

namespace tarnwick {

namespace {
qint64 defaultCurrentUserId()
{
    return SpUtil::getInt(QStringLiteral("userId"), -1);
}

bool defaultIsGuestMode()
{
    return SpUtil::getInt(QStringLiteral("userId"), -1) == -1
        || SpUtil::getString(QStringLiteral("token"), {}).isEmpty();
}

void defaultRequestCardRefresh(const QString &reason)
{
    HomeWidgetUtil::update(reason);
}
} // namespace

std::function<qint64()> DbDependencies::currentUserId = defaultCurrentUserId;
std::function<bool()> DbDependencies::isGuestMode = defaultIsGuestMode;
std::function<void(const QString &)> DbDependencies::requestCardRefresh = defaultRequestCardRefresh;

void DbDependencies::restoreDefaults()
{
    currentUserId = defaultCurrentUserId;
    isGuestMode = defaultIsGuestMode;
    requestCardRefresh = defaultRequestCardRefresh;
}

} // namespace tarnwick
