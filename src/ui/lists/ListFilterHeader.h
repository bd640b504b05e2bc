#pragma once

#include "core/categories/CurrentShowWhatNotifier.h"

#include <functional>

class QWidget;

namespace tarnwick {

// The filter header above a task list, by view kind: the time chips, the tag path or the
// category path. The tag path view registers its builder here; until it does, the tag kind
// shows no header.
class ListFilterHeader
{
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;
    static void setTagPathFactory(Factory factory);

    // nullptr for `assignedToMe` (and for a path view not registered). `timeChips`: the time
    // kind shows the time chips; otherwise it shows the category path.
    static QWidget *build(TaskPageShowWhat kind, bool timeChips, QWidget *parent);
};

} // namespace tarnwick
