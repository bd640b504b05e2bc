#pragma once

#include <QPointer>
#include <QWidget>

namespace tarnwick {

// The room of the window's caption buttons at the end of a column's top bar. The window draws
// its caption buttons once, above every page, at its top right (over the right-most column);
// the middle column places a CenterPageWindowButtons at the end of its top bar and the detail
// column a RightPageWindowButtons, and the one of the right-most column keeps the buttons' width
// free so that no action of the bar lies under them. Which one that is follows whether an item is
// open in the detail pane, and whether the window is wide enough to show that pane as a column:
// a narrower one opens the item over the workspace, so the middle column stays the right-most
// even while an item is open. Drawing the buttons here as well showed them twice, a few pixels
// apart.
class PageWindowButtons : public QWidget
{
    Q_OBJECT
public:
    enum class Column { center, right };
    explicit PageWindowButtons(Column column, QWidget *parent = nullptr);
    bool showsButtons() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    Column m_column;
    // The window whose width decides, followed while this is shown in it.
    QPointer<QWidget> m_window;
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
