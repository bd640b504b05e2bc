#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace tarnwick {

// The end of a top bar that the window's caption buttons lie over. Placed last in a bar's row,
// it takes the width of the part of the bar under the buttons (none when the bar is elsewhere:
// in a dialog, in a column left of another, below the top edge), so that none of the bar's
// controls is laid out there; and the bar reaches at least down to the buttons' lower edge, so
// that nothing below the bar starts beside them. It follows the bar wherever it goes: a page
// pushed over the window, a dialog, a sheet rising into place, a window made wider or narrower.
//
// The room never makes a bar wider than its column: a row that cannot give it its whole width
// beside its controls (a narrow detail column) keeps the controls and moves the row down, below
// the buttons, rather than letting the bar run out of its column and under them.
class CaptionRoom : public QWidget
{
    Q_OBJECT
public:
    explicit CaptionRoom(QWidget *parent = nullptr);

    // Places a CaptionRoom at the end of `bar`'s horizontal layout.
    static CaptionRoom *addTo(QWidget *bar);
    // The width the bar gives up at its right end. A bar that sizes its own margins keeps the
    // room out of its layout and follows roomChanged instead.
    int room() const { return m_room; }
    // Whether the bar's row lies below the caption buttons, its column being too narrow for the
    // controls and the room side by side.
    bool rowBelow() const { return m_topSet >= 0; }

    QSize sizeHint() const override { return QSize(m_room, 0); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

Q_SIGNALS:
    void roomChanged(int room);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whether the bar keeps the room when it lies under the buttons; a bar that is not where the
    // window draws them (by the state of the window) keeps none.
    virtual bool holdsCaption() const { return true; }
    void follow();

private:
    void watchAncestors();
    // Moves the bar's row below the buttons where the row cannot give the room its width, back
    // where it can; returns how far down the row is moved.
    int placeRow(QWidget *bar, const QRect &barInWindow, const QRect &caption);
    QList<QPointer<QWidget>> m_watched;
    int m_room = 0;
    // The bar's own least and greatest heights, and the ones it is given while under the buttons.
    int m_barMinimum = -1;
    int m_barHeightSet = -1;
    int m_barMaximum = -1;
    int m_barMaximumSet = -1;
    // The top margin of the bar's row of its own, and the one given while the row lies below
    // the buttons (-1: it does not).
    int m_topOwn = -1;
    int m_topSet = -1;
};

} // namespace tarnwick
