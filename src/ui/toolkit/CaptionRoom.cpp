#include "ui/toolkit/CaptionRoom.h"

#include "core/toolkit/CaptionGeometry.h"
#include "ui/toolkit/RealWindowButtons.h"

#include <QBoxLayout>
#include <QEvent>

#include <algorithm>

namespace tarnwick {

CaptionRoom::CaptionRoom(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("captionRoom"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The row gives the room up to its width, and less where the column is too narrow for it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMaximumSize(0, 0);
    hide();
    watchAncestors();
}

CaptionRoom *CaptionRoom::addTo(QWidget *bar)
{
    auto *room = new CaptionRoom(bar);
    if (auto *row = qobject_cast<QBoxLayout *>(bar->layout())) {
        row->addWidget(room);
    }
    return room;
}

bool CaptionRoom::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        follow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool CaptionRoom::eventFilter(QObject *watched, QEvent *event)
{
    // The bar's place in the window changes when any widget it sits in moves or is resized (a
    // sheet rising, a dialog placed again), not only when the bar itself does.
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) {
        follow();
    } else if (type == QEvent::ParentChange) {
        watchAncestors();
        follow();
    }
    return QWidget::eventFilter(watched, event);
}

void CaptionRoom::watchAncestors()
{
    for (const QPointer<QWidget> &w : std::as_const(m_watched)) {
        if (w) {
            w->removeEventFilter(this);
        }
    }
    m_watched.clear();
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched << w;
        if (w->isWindow()) {
            break;
        }
    }
}

void CaptionRoom::follow()
{
    QWidget *bar = parentWidget();
    if (!bar || !bar->isVisibleTo(window())) {
        return;
    }
    const QRect caption = RealWindowButtons::areaIn(window());
    const QRect barInWindow(bar->mapTo(window(), QPoint(0, 0)), bar->size());
    const int room = holdsCaption() ? CaptionGeometry::barRoom(barInWindow, caption) : 0;
    if (room != m_room) {
        m_room = room;
        setMaximumSize(room, 0);
        updateGeometry();
        // Hidden, it is no item of the bar's row (no spacing beside it).
        setVisible(room > 0);
        Q_EMIT roomChanged(room);
    }
    const int shift = placeRow(bar, barInWindow, caption);
    // A bar that set its least height itself since (a relayout of its own) keeps that one.
    if (m_barMinimum < 0 || bar->minimumHeight() != m_barHeightSet) {
        m_barMinimum = bar->minimumHeight();
    }
    if (m_barMaximum < 0 || bar->maximumHeight() != m_barMaximumSet) {
        m_barMaximum = bar->maximumHeight();
    }
    // A bar of a fixed height grows by what its row moved down, and keeps its height otherwise.
    const int most = shift > 0 && m_barMaximum < QWIDGETSIZE_MAX ? m_barMaximum + shift : m_barMaximum;
    const int reach
        = room > 0 ? std::max(m_barMinimum + shift, caption.bottom() + 1 - barInWindow.top()) : m_barMinimum;
    const int least = reach <= most ? reach : m_barMinimum + shift;
    // Known before they are set: setting them resizes the bar, which comes back here. The bound
    // that widens the range goes first, so that the two never cross.
    m_barMaximumSet = most;
    m_barHeightSet = least;
    if (most >= bar->minimumHeight()) {
        bar->setMaximumHeight(most);
        bar->setMinimumHeight(least);
    } else {
        bar->setMinimumHeight(least);
        bar->setMaximumHeight(most);
    }
}

int CaptionRoom::placeRow(QWidget *bar, const QRect &barInWindow, const QRect &caption)
{
    QLayout *row = bar->layout();
    if (!row || row->indexOf(this) < 0) {
        return 0;
    }
    QMargins margins = row->contentsMargins();
    // A row that set its top margin itself since keeps that one.
    if (m_topSet < 0 || margins.top() != m_topSet) {
        m_topOwn = margins.top();
    }
    // The row gives the room less than its width exactly when the bar is narrower than its
    // controls and the room side by side ask for.
    const bool below = m_room > 0 && bar->width() < row->sizeHint().width();
    const int top = below ? std::max(m_topOwn, caption.bottom() + 1 - barInWindow.top()) : m_topOwn;
    m_topSet = below ? top : -1;
    if (margins.top() != top) {
        margins.setTop(top);
        row->setContentsMargins(margins);
    }
    return top - m_topOwn;
}

} // namespace tarnwick
