/*
 * Checks how a window width is split into side, list and detail panes, and how drags and stored
 * sizes are limited. The first test compares results of TaskColumns::compute with a table. The
 * second passes drag results to the notifier and looks for them in the store; its steps must stay
 * in order, since later drags start from the width the earlier ones left.
 */
#include "ShellTestSupport.h"

#include "core/shell/TaskColumnsLayout.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
using TaskColumnsLayoutTest = ShellFixture;
} // namespace

// The columns of the task workspace for the widths, sizes and modes that matter.
TEST_F(TaskColumnsLayoutTest, ColumnTable)
{
    struct Row
    {
        const char *name;
        TaskWorkspaceSize size;
        bool side, open, full;
        double width, slider, ratio;
        bool onlyDetail, showSide, showDetail;
        double sideW, listW, detailW;
        // Holds a value only where the given slider does not fit: 420 at width 920 comes back as
        // 288, while 300 at width 1200 fits.
        std::optional<double> correctedSlider;
    };
    const auto L = TaskWorkspaceSize::large;
    const auto M = TaskWorkspaceSize::medium;
    // Neighbouring panes are 16 pixels apart: 1200 - 32 - 300 leaves 868, or 434 each at ratio
    // 0.5. In the narrow large row a list of 240 at ratio 0.4 needs 600 beside the side pane, so
    // that pane gets 920 - 32 - 600 = 288.
    const Row rows[] = {
        {"wide", L, true, true, false, 1200, 300, 0.5, false, true, true, 300, 434, 434, std::nullopt},
        {"narrow large", L, true, true, false, 920, 420, 0.4, false, true, true, 288, 240, 360, 288.0},
        {"medium", M, true, false, false, 500, 300, 0.5, false, true, false, 244, 240, 0, 244.0},
        {"full-screen detail", L, true, true, true, 1200, 300, 0.5, true, false, false, 0, 0, 1200, std::nullopt},
        {"full-screen, nothing open", L, true, false, true, 1200, 300, 0.5, false, false, false, 0, 1200, 0, std::nullopt},
        {"medium keeps side in full screen", M, true, false, true, 900, 300, 0.5, false, true, false, 300, 584, 0,
         std::nullopt},
        {"side not wanted", L, false, true, false, 1000, 300, 0.5, false, false, true, 0, 492, 492, std::nullopt},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const TaskColumns c = TaskColumns::compute(r.size, r.side, r.open, r.full, r.width,
                                                   TaskColumnsLayoutState{r.slider, r.ratio});
        EXPECT_EQ(c.onlyDetail, r.onlyDetail);
        EXPECT_EQ(c.showSide, r.showSide);
        EXPECT_EQ(c.showDetail, r.showDetail);
        EXPECT_DOUBLE_EQ(c.sideWidth, r.sideW);
        EXPECT_DOUBLE_EQ(c.listWidth, r.listW);
        EXPECT_DOUBLE_EQ(c.detailWidth, r.detailW);
        EXPECT_EQ(c.correctedSliderWidth, r.correctedSlider);
    }
}

// Drags below the threshold change nothing; drags stop at the largest side width; the list
// keeps 240 pixels; stored sizes out of range are read clamped.
TEST_F(TaskColumnsLayoutTest, DragsThresholdsAndStoredClamps)
{
    auto &n = globalProviderContainer().read(taskColumnsLayoutProvider);
    const TaskColumns c = TaskColumns::compute(TaskWorkspaceSize::medium, true, false, false, 700, n.value());
    n.updateSliderWidth(c.draggedSliderWidth(n.value().sliderWidth, 0.3, 700));
    EXPECT_EQ(n.value().sliderWidth, 300);
    EXPECT_FALSE(SpUtil::contains(TaskColumnsLayoutNotifier::kSliderKey).value());
    // 500 is beyond the widest side pane.
    n.updateSliderWidth(c.draggedSliderWidth(n.value().sliderWidth, 200, 700));
    EXPECT_EQ(n.value().sliderWidth, 420);
    EXPECT_EQ(SpUtil::getData<double>(TaskColumnsLayoutNotifier::kSliderKey, 0), 420);
    // The limit follows the width passed here, not the 700 that c was computed for: 420 + 100 is
    // cut to 600 - 16 - 240 = 344.
    n.updateSliderWidth(c.draggedSliderWidth(n.value().sliderWidth, 100, 600));
    EXPECT_EQ(n.value().sliderWidth, 344);

    const TaskColumns wide = TaskColumns::compute(TaskWorkspaceSize::large, true, true, false, 920,
                                                  TaskColumnsLayoutState{288, 0.5});
    // List and detail share 920 - 32 - 288 = 600 pixels, so moving 500 either way from the middle
    // overshoots both bounds of the ratio.
    EXPECT_DOUBLE_EQ(*wide.draggedRatio(-500), 0.4);
    EXPECT_DOUBLE_EQ(*wide.draggedRatio(+500), 0.6);
    EXPECT_DOUBLE_EQ(TaskColumns::computeSliderMax(false, false, 0.5, 100), 420);

    QCoro::waitFor(SpUtil::saveData<double>(TaskColumnsLayoutNotifier::kSliderKey, 1000));
    QCoro::waitFor(SpUtil::saveData<double>(TaskColumnsLayoutNotifier::kRatioKey, 0.1));
    // The notifier reads the store when it is constructed, so both saves have to finish first.
    const TaskColumnsLayoutNotifier reloaded;
    EXPECT_EQ(reloaded.value(), (TaskColumnsLayoutState{420, 0.4}));
}
