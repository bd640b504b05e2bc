#pragma once

class QKeyEvent;
class QWidget;

namespace tarnwick {

// Whether a key press that no control took asks to leave what is shown on top: a page goes back
// to where it came from, a dialog or sheet closes. These are the keys a desktop user reaches for:
// Escape, the Back key (the window turns the mouse's back button into it), Alt+Left, Ctrl+W and
// Backspace. Fields take Backspace (and their own keys) before it gets here.
bool isLeaveGesture(const QKeyEvent *event);

// Marks `control` as its page's own way back or out (a back arrow, a close button, or a page that
// a click anywhere leaves). The keys above press a marked button, so that they leave the page
// exactly as the button does.
void markAsLeaveControl(QWidget *control);
// The marked control shown in `page` now (the page itself included), if any.
QWidget *shownLeaveControl(const QWidget *page);

} // namespace tarnwick
