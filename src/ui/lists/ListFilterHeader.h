#pragma once

#include "core/categories/CurrentShowWhatNotifier.h"

class QWidget;

namespace tarnwick {

// The filter header above a task or note list, by view kind: the time chips, the tag path
// (every live tag, the shown one outlined) or the category path.
class ListFilterHeader
{
public:
    // nullptr for `assignedToMe`. `timeChips`: the time kind shows the time chips; otherwise it
    // shows the category path.
    static QWidget *build(TaskPageShowWhat kind, bool timeChips, QWidget *parent);
};

} // namespace tarnwick
