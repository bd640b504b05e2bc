#include "core/sync/SyncUploadUi.h"

namespace tarnwick {

namespace {
SyncUploadUi::Asker &installedAsker()
{
    static SyncUploadUi::Asker asker;
    return asker;
}

SyncConflictStep::Step &installedConflictStep()
{
    static SyncConflictStep::Step step;
    return step;
}
} // namespace

QCoro::Task<std::optional<bool>> SyncUploadUi::ask(SyncDialogRequest request)
{
    if (!installedAsker()) {
        co_return std::nullopt;
    }
    // A copy: the installed function may be replaced while the dialog is open.
    Asker asker = installedAsker();
    co_return co_await asker(std::move(request));
}

void SyncUploadUi::setAsker(Asker asker)
{
    installedAsker() = std::move(asker);
}

QCoro::Task<void> SyncConflictStep::run(qint64 userId)
{
    if (!installedConflictStep()) {
        co_return;
    }
    Step step = installedConflictStep();
    co_await step(userId);
}

void SyncConflictStep::install(Step step)
{
    installedConflictStep() = std::move(step);
}

} // namespace tarnwick
