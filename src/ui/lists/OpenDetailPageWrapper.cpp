/*
 * Publishes the tapped item as the current detail item and, on windows that are not large, queues
 * the push of a detail route on the root navigator.
 */
#include "ui/lists/OpenDetailPageWrapper.h"

#include "core/detail/CurrentTodoIndexIdProvider.h"
#include "ui/detail/DetailContainerTransform.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/Responsive.h"

#include <QPointer>
#include <QRect>

namespace tarnwick {

void OpenDetailPageWrapper::openItem(
    QWidget *context, const TodoWithCategory &item, CoreDataType kind, const QRect &origin)
{
    auto &c = globalProviderContainer();
    c.read(currentDetailTypeProvider).set(static_cast<qint64>(kind));
    c.read(currentTodoIndexIdProvider).setCurrentTodoIndexId(item.todo.todoIndexId);
    // The selection is already published here, so a call without a context still changes the
    // current item and merely opens no page.
    if (!context || Responsive::isLarge(context)) {
        return;
    }
    const bool medium = Responsive::isMedium(context);
    const QString route = medium ? QStringLiteral("mediumdetailpage") : QStringLiteral("smalldetailpage");
    QPointer<Navigator> nav(Navigator::root());
    if (nav) {
        // After the tap has been handled: the row's press must not land on the new page.
        QMetaObject::invokeMethod(
            nav,
            [nav, route, medium, origin] {
                if (nav) {
                    // On a medium window the row's rectangle is dropped for an empty one, so only
                    // the small page gets an origin.
                    DetailContainerTransform::push(nav, route, medium ? QRect() : origin);
                }
            },
            Qt::QueuedConnection);
    }
}

} // namespace tarnwick
