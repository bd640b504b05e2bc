#include "core/sync/SyncV2All.h"

namespace tarnwick {

namespace {
std::function<void()> &pushTaskHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

void SyncV2All::startPushTask()
{
    if (pushTaskHandler()) {
        pushTaskHandler()();
    }
}

void SyncV2All::setPushTaskHandler(std::function<void()> handler)
{
    pushTaskHandler() = std::move(handler);
}

} // namespace tarnwick
