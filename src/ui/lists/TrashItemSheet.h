#pragma once

#include "core/model/TodoWithCategory.h"

class QWidget;

namespace tarnwick {

class ModalLayer;

// An item of the trash, opened from its row: what it holds, to read, with the two things the
// trash does with one item, restoring it and deleting it for good. The detail page would show it
// behind the trash, editable, as if it were not deleted.
class TrashItemSheet
{
public:
    static ModalLayer *show(QWidget *context, const TodoWithCategory &item);
};

} // namespace tarnwick
