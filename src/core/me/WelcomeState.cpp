/*
 * Reads the eight first-run flags from stored settings, and on completion of a page updates the
 * in-memory state first and storage second.
 */
#include "core/me/WelcomeState.h"

namespace tarnwick {

WelcomeState WelcomeState::load()
{
    WelcomeState s;
    for (int n = 1; n <= 8; ++n) {
        s.pages[static_cast<size_t>(n - 1)] = SpUtil::getBool(key(n), false);
    }
    return s;
}

void WelcomeStateNotifier::setPageDone(int n)
{
    // Pages count from 1, so page 8 lands at index 7; 0 and 9 are ignored.
    if (n < 1 || n > 8) {
        return;
    }
    update([n](WelcomeState s) {
        s.pages[static_cast<size_t>(n - 1)] = true;
        return s;
    });
    SpUtil::putBool(WelcomeState::key(n), true);
}

} // namespace tarnwick
