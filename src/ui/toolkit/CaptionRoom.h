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

Q_SIGNALS:
    void roomChanged(int room);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchAncestors();
    void follow();
    QList<QPointer<QWidget>> m_watched;
    int m_room = 0;
    // The bar's own least height, and the one it is given while under the buttons.
    int m_barMinimum = -1;
    int m_barHeightSet = -1;
};

} // namespace tarnwick
