#pragma once

#include "core/model/CoreDataType.h"
#include "core/model/TodoWithCategory.h"

#include <QRect>

class QWidget;

namespace tarnwick {

// How a list row opens its item in the detail pane: the kind first, then the id (so no watcher
// ever sees the id in the page of another kind), then by window class the detail route (small:
// the small page, medium: the sliding page; large windows show the detail column by themselves).
// On a small window the page opens out of the tapped row (`origin`, on the screen) when given.
class OpenDetailPageWrapper
{
public:
    static void openItem(
        QWidget *context, const TodoWithCategory &item, CoreDataType kind, const QRect &origin = {});
};

} // namespace tarnwick
