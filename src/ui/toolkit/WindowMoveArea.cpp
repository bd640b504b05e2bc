/*
 * Makes a widget a handle for moving its top-level window: an event filter hands a left press to
 * the windowing system and consumes it.
 */
#include "ui/toolkit/WindowMoveArea.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace tarnwick {

namespace {
class WindowMoveFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *bar = qobject_cast<QWidget *>(watched);
        // Without a native window handle there is nothing to move, so the press goes on as usual.
        if (bar && event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
            && bar->window()->windowHandle()) {
            bar->window()->windowHandle()->startSystemMove();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void moveWindowFromBar(QWidget *bar)
{
    // The bar owns its filter, so both go together.
    bar->installEventFilter(new WindowMoveFilter(bar));
}

} // namespace tarnwick
