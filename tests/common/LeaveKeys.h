#pragma once

#include <Qt>

namespace tarnwick::test {

// Every key a desktop user presses to go back: each leaves the page on top or closes the dialog
// (Backspace only where no field takes it).
struct LeaveKey
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

inline const LeaveKey kLeaveKeys[] = {
    { "Escape", Qt::Key_Escape, Qt::NoModifier },
    { "Back", Qt::Key_Back, Qt::NoModifier },
    { "Alt+Left", Qt::Key_Left, Qt::AltModifier },
    { "Ctrl+W", Qt::Key_W, Qt::ControlModifier },
    { "Backspace", Qt::Key_Backspace, Qt::NoModifier },
};

} // namespace tarnwick::test
