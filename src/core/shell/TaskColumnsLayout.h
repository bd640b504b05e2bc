#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

namespace tarnwick {

// The remembered sizes of the task workspace: the side pane's width and the list's share of
// the space for list and detail.
struct TaskColumnsLayoutState
{
    static constexpr double kSliderMin = 220;
    static constexpr double kSliderMax = 420;
    static constexpr double kSliderDefault = 300;
    static constexpr double kRatioMin = 0.4;
    static constexpr double kRatioMax = 0.6;
    static constexpr double kRatioDefault = 0.5;

    double sliderWidth = kSliderDefault;
    double listDetailRatio = kRatioDefault;
    bool operator==(const TaskColumnsLayoutState &) const = default;
};

class TaskColumnsLayoutNotifier : public Notifier<TaskColumnsLayoutState>
{
public:
    static inline const QString kSliderKey = QStringLiteral("state_task_slider_width");
    static inline const QString kRatioKey = QStringLiteral("state_task_list_ratio");

    TaskColumnsLayoutNotifier();

    // Takes the clamped width when it moves by 0.5 or more; the write is not waited for.
    void updateSliderWidth(double width);
    // Takes the clamped ratio when it moves by 0.001 or more.
    void updateListDetailRatio(double ratio);
};

inline const Provider<TaskColumnsLayoutNotifier> taskColumnsLayoutProvider { [](ProviderContainer &) {
    return std::make_unique<TaskColumnsLayoutNotifier>();
} };

enum class TaskWorkspaceSize { medium, large };

// The columns of one layout pass of the task workspace.
struct TaskColumns
{
    static constexpr double kDivider = 16;
    static constexpr double kListMin = 240;

    bool onlyDetail = false; // large, full-screen detail with an item open
    bool showSide = false;
    bool showDetail = false;
    double sideWidth = 0;
    double listWidth = 0;
    double detailWidth = 0;
    double rest = 0;
    double ratio = 1;
    // Corrections of the held sizes to write back after the frame.
    std::optional<double> correctedSliderWidth;
    std::optional<double> correctedRatio;

    // The largest side pane width for a layout.
    static double computeSliderMax(bool detailShown, bool sideShown, double ratio, double width);
    static TaskColumns compute(TaskWorkspaceSize size, bool sideWanted, bool itemOpen, bool detailFullScreen,
        double width, const TaskColumnsLayoutState &held);
    // The new side width after its divider moved by dx (from this pass's values).
    double draggedSliderWidth(double heldSliderWidth, double dx, double width) const;
    // The new list ratio after the detail divider moved by dx; nothing when there is no room.
    std::optional<double> draggedRatio(double dx) const;
};

} // namespace tarnwick
