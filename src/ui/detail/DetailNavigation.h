#pragma once

#include <QString>

class QWidget;

namespace tarnwick {

// How the detail pages open, step back from and close items: the open-item stack and the kind
// of page that shows its top, in one place.
class DetailNavigation
{
public:
    // Opens the item in the page of its kind (1 task, 2 memo, 3 note).
    static void open(const QString &todoIndexId, qint64 type);
    // Empties the stack (no item open) and closes the detail route `page` is shown in, if any.
    static void close(QWidget *page);
    // Closes the detail route `page` is shown in (small and medium windows); nothing on a large
    // window, where the detail is a column of the workspace.
    static void closeRoute(QWidget *page);
    // Whether `page` is shown in a pushed route (small and medium windows), not in the workspace.
    static bool isInRoute(QWidget *page);
    // A back request on the page: steps back through the items opened one from another, and
    // closes the detail route `page` is shown in only from the first of them.
    static void back(QWidget *page);
    static QString currentId();
    static qint64 currentType();
};

} // namespace tarnwick
