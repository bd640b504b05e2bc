#pragma once

#include "core/categories/CurrentShowWhatNotifier.h"

#include <functional>

class QWidget;

namespace tarnwick {

// The filter header above a task list, by view kind: the time chips, the tag path or the
// category path. The path views come from their own area and register their builders here;
// until one is registered its kind shows no header.
class ListFilterHeader
{
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;
    static void setCategoryPathFactory(Factory factory);
    static void setTagPathFactory(Factory factory);

    // nullptr for `assignedToMe` (and for a path view not registered). `timeChips`: the time
    // kind shows the time chips; otherwise it shows the category path.
    static QWidget *build(TaskPageShowWhat kind, bool timeChips, QWidget *parent);
};

} // namespace tarnwick
