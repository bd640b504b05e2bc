/*
 * Works out the column widths of the task workspace and remembers the two sizes the user can drag.
 * The notifier holds and stores clamped sizes; compute() turns them and the available width into
 * one pass of columns, and reports a correction where a held size did not fit. The dragged
 * functions start from that pass's values and return a new size within the same limits.
 */
#include "core/shell/TaskColumnsLayout.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {
using S = TaskColumnsLayoutState;

double clampRange(double v, double lo, double hi)
{
    // A lower end above the upper one keeps the upper end (never happens with the ranges here,
    // but std::clamp would be undefined).
    return std::min(std::max(v, lo), hi);
}

// The smallest list share that still gives the list 240, kept within 0.4 to 0.6: a rest of 500
// gives 0.48, while 300 would need 0.8 and gets 0.6.
double minRatioFor(double rest)
{
    return rest <= 0 ? S::kRatioMin : clampRange(TaskColumns::kListMin / rest, S::kRatioMin, S::kRatioMax);
}
} // namespace

TaskColumnsLayoutNotifier::TaskColumnsLayoutNotifier()
    : Notifier<TaskColumnsLayoutState>(TaskColumnsLayoutState{
          clampRange(SpUtil::getData<double>(kSliderKey, S::kSliderDefault), S::kSliderMin, S::kSliderMax),
          clampRange(SpUtil::getData<double>(kRatioKey, S::kRatioDefault), S::kRatioMin, S::kRatioMax)})
{
}

void TaskColumnsLayoutNotifier::updateSliderWidth(double width)
{
    const double w = clampRange(width, S::kSliderMin, S::kSliderMax);
    if (std::abs(w - value().sliderWidth) < 0.5) {
        return;
    }
    update([w](S s) {
        s.sliderWidth = w;
        return s;
    });
    SpUtil::saveData<double>(kSliderKey, w);
}

void TaskColumnsLayoutNotifier::updateListDetailRatio(double ratio)
{
    const double r = clampRange(ratio, S::kRatioMin, S::kRatioMax);
    if (std::abs(r - value().listDetailRatio) < 0.001) {
        return;
    }
    update([r](S s) {
        s.listDetailRatio = r;
        return s;
    });
    SpUtil::saveData<double>(kRatioKey, r);
}

// Leaves the list its 240 at the given ratio. With detail shown, ratio 0.5 and width 800, two
// dividers leave 768; list and detail need 240 / 0.5 = 480, so the side may take 288.
double TaskColumns::computeSliderMax(bool detailShown, bool sideShown, double ratio, double width)
{
    if (!sideShown) {
        return S::kSliderMax;
    }
    const double r = detailShown ? std::max(ratio, S::kRatioMin) : 1.0;
    const double a = width - kDivider - (detailShown ? kDivider : 0);
    const double candidate = detailShown ? std::min(a - kListMin / r, a - kListMin) : a - kListMin;
    if (!std::isfinite(candidate)) {
        return S::kSliderMax;
    }
    return clampRange(candidate, S::kSliderMin, S::kSliderMax);
}

// With the large size, width 800, all three columns, side 300 held and ratio 0.5, the side shrinks
// to 288 and is reported as a correction, rest is 800 - 304 - 16 = 480, and list and detail get
// 240 each. The side must be settled before rest, and rest before the ratio's lower limit.
TaskColumns TaskColumns::compute(TaskWorkspaceSize size, bool sideWanted, bool itemOpen, bool detailFullScreen,
                                 double width, const TaskColumnsLayoutState &held)
{
    TaskColumns c;
    const bool large = size == TaskWorkspaceSize::large;
    if (large && detailFullScreen && itemOpen) {
        c.onlyDetail = true;
        c.detailWidth = std::max(0.0, width);
        return c;
    }
    c.showSide = sideWanted && (!large || !detailFullScreen);
    c.showDetail = large && itemOpen;
    if (c.showSide) {
        const double max = computeSliderMax(c.showDetail, true, c.showDetail ? held.listDetailRatio : 1.0, width);
        c.sideWidth = clampRange(held.sliderWidth, S::kSliderMin, max);
        if (std::abs(c.sideWidth - held.sliderWidth) > 0.5) {
            c.correctedSliderWidth = c.sideWidth;
        }
    }
    c.rest = std::max(0.0, width - (c.showSide ? c.sideWidth + kDivider : 0) - (c.showDetail ? kDivider : 0));
    if (c.showDetail) {
        c.ratio = clampRange(held.listDetailRatio, minRatioFor(c.rest), S::kRatioMax);
        if (std::abs(c.ratio - held.listDetailRatio) > 0.001) {
            c.correctedRatio = c.ratio;
        }
    }
    // Without a detail column ratio is still 1, so the list takes the whole rest.
    c.listWidth = c.ratio * c.rest;
    if (c.showDetail) {
        c.detailWidth = std::max(0.0, c.rest - c.listWidth);
    }
    return c;
}

double TaskColumns::draggedSliderWidth(double heldSliderWidth, double dx, double width) const
{
    const double max = computeSliderMax(showDetail, showSide, showDetail ? ratio : 1.0, width);
    return clampRange(heldSliderWidth + dx, S::kSliderMin, max);
}

std::optional<double> TaskColumns::draggedRatio(double dx) const
{
    if (rest <= 0) {
        return std::nullopt;
    }
    // With rest 480 and ratio 0.5, dx 24 gives 264 / 480 = 0.55, while dx -24 stays at 0.5, the
    // share the list's 240 needs.
    return clampRange((ratio * rest + dx) / rest, minRatioFor(rest), S::kRatioMax);
}

} // namespace tarnwick
