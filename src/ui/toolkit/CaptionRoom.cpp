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
    setFixedSize(0, 0);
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
    const int room = CaptionGeometry::barRoom(barInWindow, caption);
    // A bar that set its least height itself since (a relayout of its own) keeps that one.
    if (m_barMinimum < 0 || bar->minimumHeight() != m_barHeightSet) {
        m_barMinimum = bar->minimumHeight();
    }
    const int least = room > 0 ? std::max(m_barMinimum, caption.bottom() + 1 - barInWindow.top()) : m_barMinimum;
    if (bar->minimumHeight() != least && least <= bar->maximumHeight()) {
        bar->setMinimumHeight(least);
    }
    m_barHeightSet = bar->minimumHeight();
    if (room != m_room) {
        m_room = room;
        setFixedSize(room, 0);
        // Hidden, it is no item of the bar's row (no spacing beside it).
        setVisible(room > 0);
        Q_EMIT roomChanged(room);
    }
}

} // namespace tarnwick
