// The time settings of an existing task.
#include "core/entry/TimeSettingState.h"
#include "ui/entry/TimeSettingWidget.h"
#include "ui/toolkit/BottomSheetUtil.h"

namespace tarnwick {

ModalLayer *BottomSheetUtil::showSelectTaskDateTime(
    QWidget *context, std::function<void(const Todo &)> onChanged, const Todo &todo)
{
    // No pending entry: the sheet edits a copy of this task only.
    return TimeSettingWidget::showSheet(
        context, todo,
        [onChanged](const Todo &changed) {
            if (onChanged) {
                onChanged(changed);
            }
        },
        [onChanged, todo] {
            if (onChanged) {
                onChanged(TimeSettingState::cleared(todo));
            }
        });
}

} // namespace tarnwick
