/*
 * Clamps the panel width both when it is read from the store and when it is changed, so an
 * out-of-range stored number is never taken over.
 */
#include "core/focus/FocusHistoryLayoutNotifier.h"

#include "core/base/SpUtil.h"

#include <QtGlobal>

#include <cmath>

namespace tarnwick {

FocusHistoryLayoutNotifier::FocusHistoryLayoutNotifier()
    : Notifier<double>(qBound(kMinWidth, SpUtil::getData<double>(kWidthKey, kDefaultWidth), kMaxWidth))
{
}

void FocusHistoryLayoutNotifier::updateWidthBy(double delta)
{
    // At 480 a delta of +10 clamps back to 480, which the next check treats as no change.
    const double next = qBound(kMinWidth, value() + delta, kMaxWidth);
    if (std::fabs(next - value()) < 0.5) {
        return;
    }
    set(next);
    SpUtil::saveData<double>(kWidthKey, next);
}

} // namespace tarnwick
