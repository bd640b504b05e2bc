#include "core/db/DbDependencies.h"

#include "core/base/SpUtil.h"
#include "core/net/LoginCheckUtil.h"

namespace tarnwick {

namespace {
qint64 defaultCurrentUserId()
{
    return SpUtil::getInt(QStringLiteral("userId"), -1);
}

bool defaultIsGuestMode()
{
    return LoginCheckUtil::isGuestMode();
}

// The application installs the shell's card refresh at start-up; below the shell there is none.
void defaultRequestCardRefresh(const QString &) { }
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
