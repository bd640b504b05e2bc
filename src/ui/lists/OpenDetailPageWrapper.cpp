#include "ui/lists/OpenDetailPageWrapper.h"

#include "core/detail/CurrentTodoIndexIdProvider.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/Responsive.h"

#include <QPointer>

namespace tarnwick {

void OpenDetailPageWrapper::openItem(QWidget *context, const TodoWithCategory &item, CoreDataType kind)
{
    auto &c = globalProviderContainer();
    c.read(currentDetailTypeProvider).set(static_cast<qint64>(kind));
    c.read(currentTodoIndexIdProvider).setCurrentTodoIndexId(item.todo.todoIndexId);
    if (!context || Responsive::isLarge(context)) {
        return;
    }
    const QString route = Responsive::isMedium(context) ? QStringLiteral("mediumdetailpage")
                                                         : QStringLiteral("smalldetailpage");
    QPointer<Navigator> nav(Navigator::root());
    if (nav) {
        // After the tap has been handled: the row's press must not land on the new page.
        QMetaObject::invokeMethod(
            nav, [nav, route] { if (nav) nav->pushNamed(route); }, Qt::QueuedConnection);
    }
}

} // namespace tarnwick
