/*
 * Fills the shell's hooks and the database layer's callbacks with functions that call the
 * services, so that those layers need not include them. The lambdas look up their service or
 * provider only when a hook runs, so assigning them starts no work. The pending-intent service and
 * the holiday fetcher are handed over as pointers to objects that stay alive after the call.
 */
#include "ServiceHooks.h"

#include "core/account/AccountStateRefresh.h"
#include "core/calendar/ApiHolidayFetcher.h"
#include "core/db/DbDependencies.h"
#include "core/db/InitData.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/net/ServerConnectionState.h"
#include "core/net/SocketIOHelper.h"
#include "core/shell/HomeWidgetUtil.h"
#include "core/shell/ShellHooks.h"
#include "core/sync/SyncAll.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingIntentService.h"
#include "core/tasks/CoreDataService.h"

namespace tarnwick {

namespace {
// Wraps the member call in a free function, whose address the hook can hold; the service instance
// is looked up when the task runs.
QCoro::Task<void> topUpRepeatDates()
{
    co_await CoreDataService::instance().checkAndSupplementRepeatTasksOnStartup();
}
} // namespace

void installServiceHooks()
{
    auto &hooks = shellHooks();
    hooks.initSampleData = [] { return InitData::init(); };
    hooks.checkAndSupplementRepeatTasksOnStartup = &topUpRepeatDates;
    hooks.refreshTodoStream = [] { CoreDataService::instance().refreshStream(); };
    DbDependencies::requestCardRefresh = [](const QString &reason) { HomeWidgetUtil::update(reason); };
    hooks.initSocketIO = [] { SocketIOHelper::instance().init(); };
    hooks.disconnectSocketIO = [] { SocketIOHelper::instance().disconnect(); };
    hooks.disposeSocketIO = [] { SocketIOHelper::instance().dispose(); };
    hooks.scheduleServerConnectionProbe = [] { scheduleServerConnectionProbe(); };
    // The provider is read from the global container at each call, so no reference to it is kept
    // here.
    hooks.stopPeriodicProbe
        = [] { globalProviderContainer().read(serverConnectionProvider).stopPeriodicProbe(); };
    hooks.resetServerConnection = [] { globalProviderContainer().read(serverConnectionProvider).reset(); };
    hooks.doAllWork = [](bool userAsked) { SyncAll::doAllWork(userAsked); };
    // Queued downloads run the download run, and leaving a shared category removes it here.
    SyncV2All::installDownload();
    // Edits of a signed-in user become pending mutations from here on (each intent checks the
    // user itself, so a guest's edits queue nothing).
    static SyncV2PendingIntentService intents;
    // Only the address is passed on, so the object is static; an ordinary local would leave a
    // dangling pointer once this function returns.
    SyncV2IntentEnqueueService::setInstance(&intents);
    AccountStateRefresh::installShellHooks(hooks);
    installPendingEntryCategoryHooks(categoryHooks());
    static ApiHolidayFetcher holidays;
    HolidayFetcher::install(&holidays);
}

} // namespace tarnwick
