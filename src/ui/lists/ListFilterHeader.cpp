#include "ui/lists/ListFilterHeader.h"

#include "ui/lists/CategoryPathWidget.h"
#include "ui/lists/TimePathWidget.h"

namespace tarnwick {

namespace {
ListFilterHeader::Factory &tagPath()
{
    static ListFilterHeader::Factory f;
    return f;
}
} // namespace

void ListFilterHeader::setTagPathFactory(Factory factory)
{
    tagPath() = std::move(factory);
}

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
        return tagPath() ? tagPath()(parent) : nullptr;
    default:
        break;
    }
    return new CategoryPathWidget(parent);
}

} // namespace tarnwick
