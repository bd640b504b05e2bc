/*
 * Recognises the key presses that mean leaving a page, and finds the control on a page that stands
 * for leaving. Controls are tagged through a dynamic property, so no list of them has to be kept.
 */
#include "ui/toolkit/LeaveGesture.h"

#include <QWidget>
#include <QKeyEvent>
#include <QKeySequence>

namespace tarnwick {

namespace {
constexpr char kLeaveControl[] = "tarnwickLeaveControl";
}

bool isLeaveGesture(const QKeyEvent *event)
{
    if (!event || event->type() != QEvent::KeyPress) {
        return false;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
        return true;
    // Escape and Back count with any modifiers, Backspace only alone; the keypad flag was masked
    // out above and does not matter.
    case Qt::Key_Backspace:
        return mods == Qt::NoModifier;
    default:
        break;
    }
    return event->matches(QKeySequence::Back) || event->matches(QKeySequence::Close);
}

void markAsLeaveControl(QWidget *control)
{
    control->setProperty(kLeaveControl, true);
}

QWidget *shownLeaveControl(const QWidget *page)
{
    if (!page) {
        return nullptr;
    }
    const auto shown = [](const QWidget *w) {
        return w->property(kLeaveControl).toBool() && w->isVisible() && w->isEnabled();
    };
    // findChildren does not include the page itself, so it is tested first.
    if (shown(page)) {
        return const_cast<QWidget *>(page);
    }
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (shown(w)) {
            return w;
        }
    }
    return nullptr;
}

} // namespace tarnwick
