#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

#include <memory>

namespace tarnwick {

// The width of the focus page's history panel, in logical pixels, kept across runs.
class FocusHistoryLayoutNotifier : public Notifier<double>
{
public:
    static inline const QString kWidthKey = QStringLiteral("state_focus_history_width");
    static constexpr double kMinWidth = 360;
    static constexpr double kMaxWidth = 480;
    static constexpr double kDefaultWidth = 400;

    FocusHistoryLayoutNotifier();
    // Widens by `delta` (narrows when negative) within the bounds; a change under half a pixel
    // neither changes nor stores anything.
    void updateWidthBy(double delta);
};

inline const Provider<FocusHistoryLayoutNotifier> focusHistoryPanelWidthProvider { [](ProviderContainer &) {
    return std::make_unique<FocusHistoryLayoutNotifier>();
} };

} // namespace tarnwick
