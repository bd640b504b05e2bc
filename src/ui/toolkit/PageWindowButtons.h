#pragma once

#include "ui/toolkit/CaptionRoom.h"

namespace tarnwick {

// The room of the window's caption buttons at the end of a column's top bar. The window draws
// its caption buttons once, above every page, at its top right (over the right-most column);
// the middle column places a CenterPageWindowButtons at the end of its top bar and the detail
// column a RightPageWindowButtons, and the one of the right-most column keeps the buttons' room
// free (as every bar does, through CaptionRoom) so that no action of the bar lies under them.
// Which one that is follows whether an item is open in the detail pane, and whether the window
// is wide enough to show that pane as a column: a narrower one opens the item over the
// workspace, so the middle column stays the right-most even while an item is open, as does a
// page pushed over the whole workspace. Drawing the buttons here as well showed them twice, a
// few pixels apart.
class PageWindowButtons : public CaptionRoom
{
    Q_OBJECT
public:
    enum class Column { center, right };
    explicit PageWindowButtons(Column column, QWidget *parent = nullptr);
    bool showsButtons() const;

protected:
    bool holdsCaption() const override { return showsButtons(); }

private:
    // Whether a detail column's bar shows to the right of this bar.
    bool detailColumnBeside() const;
    Column m_column;
};

// Keeps the caption buttons' room while no item is open.
class CenterPageWindowButtons : public PageWindowButtons
{
    Q_OBJECT
public:
    explicit CenterPageWindowButtons(QWidget *parent = nullptr)
        : PageWindowButtons(Column::center, parent)
    {
    }
};

// Keeps the caption buttons' room while an item is open.
class RightPageWindowButtons : public PageWindowButtons
{
    Q_OBJECT
public:
    explicit RightPageWindowButtons(QWidget *parent = nullptr)
        : PageWindowButtons(Column::right, parent)
    {
    }
};

} // namespace tarnwick
