#pragma once

#include <QWidget>

namespace tarnwick {

class RealWindowButtons;

// Where the window's caption buttons are drawn: always once, at the top right of the right-most
// column. The middle column places a CenterPageWindowButtons at the end of its top bar and the
// detail column a RightPageWindowButtons; which of them shows the buttons follows whether an
// item is open in the detail pane.
class PageWindowButtons : public QWidget
{
    Q_OBJECT
public:
    enum class Column { center, right };
    explicit PageWindowButtons(Column column, QWidget *parent = nullptr);
    bool showsButtons() const;

private:
    void refresh();
    Column m_column;
    RealWindowButtons *m_buttons;
};

// Shows the caption buttons while no item is open.
class CenterPageWindowButtons : public PageWindowButtons
{
    Q_OBJECT
public:
    explicit CenterPageWindowButtons(QWidget *parent = nullptr)
        : PageWindowButtons(Column::center, parent)
    {
    }
};

// Shows the caption buttons while an item is open.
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
