#include "ui/lists/ListFilterHeader.h"

#include "ui/entry/TagPathWidget.h"
#include "ui/lists/CategoryPathWidget.h"
#include "ui/lists/TimePathWidget.h"

namespace tarnwick {

QWidget *ListFilterHeader::build(TaskPageShowWhat kind, bool timeChips, QWidget *parent)
{
    switch (kind) {
    case TaskPageShowWhat::assignedToMe:
        return nullptr;
    case TaskPageShowWhat::time:
        if (timeChips) {
            return new TimePathWidget(parent);
        }
        break;
    case TaskPageShowWhat::tag:
        // A header shows one tag: the chips choose another, adding tags is the side panel's.
        return new TagPathWidget(false, parent);
    default:
        break;
    }
    return new CategoryPathWidget(parent);
}

} // namespace tarnwick
