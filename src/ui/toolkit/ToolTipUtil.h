#pragma once

#include <QString>

class QWidget;

namespace tarnwick {

// Tooltips that carry text from the user or the server (titles, names, addresses). A tooltip
// shows what looks like markup as rich text, so a title such as "<img src=…>" would load and
// draw whatever it names; these helpers make such text show literally, as typed.
class ToolTipUtil
{
public:
    // `text` as a tooltip shows it: unchanged when it would show as plain text anyway, else
    // escaped in a paragraph that keeps its spaces and line breaks.
    static QString plainText(const QString &text);
    static void setPlainToolTip(QWidget *widget, const QString &text);
};

} // namespace tarnwick
