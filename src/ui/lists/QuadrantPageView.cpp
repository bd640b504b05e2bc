#include "ui/lists/QuadrantPageView.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QScroller>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {
// One notch of a wheel, in the units of QWheelEvent::angleDelta.
constexpr int kWheelStep = 120;
} // namespace

QuadrantPageView::QuadrantPageView(QWidget *parent)
    : QScrollArea(parent)
    , m_strip(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The arrow keys would scroll by a few pixels and leave two halves shown; the cards' lists
    // keep the keyboard.
    setFocusPolicy(Qt::NoFocus);
    // The view sizes its pages itself: the strip is exactly the pages side by side.
    setWidgetResizable(false);
    setWidget(m_strip);
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScroller *scroller = QScroller::scroller(viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    // Past the first or last page there is nothing to show, not even for a moment.
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
        QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
        QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    scroller->setScrollerProperties(properties);
    // Only a swipe changes the page: the scroll position also moves when the scroll area lays
    // itself out for a new size (clamped to a range not yet grown), which must not lose the page.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this, scroller](int value) {
        if (scroller->state() != QScroller::Inactive) {
            takePageAt(value);
        }
    });
    connect(scroller, &QScroller::stateChanged, this, [this](QScroller::State state) {
        if (state == QScroller::Inactive) {
            takePageAt(horizontalScrollBar()->value());
        }
    });
}

void QuadrantPageView::addPage(QWidget *page)
{
    page->setParent(m_strip);
    m_pages.append(page);
    page->show();
    layoutPages();
}

void QuadrantPageView::setCurrentPage(int index)
{
    const int page = std::clamp(index, 0, std::max(0, count() - 1));
    QScroller::scroller(viewport())->stop();
    const bool changed = page != m_current;
    m_current = page;
    layoutPages();
    if (changed) {
        emit currentPageChanged(m_current);
    }
}

int QuadrantPageView::pageWidth() const
{
    return std::max(1, viewport()->width());
}

void QuadrantPageView::layoutPages()
{
    const int width = pageWidth();
    const int height = std::max(1, viewport()->height());
    m_laying = true;
    m_strip->resize(width * int(m_pages.size()), height);
    for (int i = 0; i < m_pages.size(); ++i) {
        m_pages.at(i)->setGeometry(i * width, 0, width, height);
    }
    // A drag or flick comes to rest on the nearest page.
    QScroller::scroller(viewport())->setSnapPositionsX(0, width);
    // The range is set here rather than left to the strip's resize event, which a view not yet
    // shown receives only later: the current page must be shown from the first layout on.
    horizontalScrollBar()->setRange(0, std::max(0, m_strip->width() - width));
    horizontalScrollBar()->setValue(m_current * width);
    m_laying = false;
}

void QuadrantPageView::takePageAt(int value)
{
    if (m_laying || m_pages.isEmpty()) {
        return;
    }
    const int page = std::clamp(int(std::lround(double(value) / pageWidth())), 0, count() - 1);
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged(m_current);
    }
}

void QuadrantPageView::resizeEvent(QResizeEvent *event)
{
    // A swipe under way ends on the page it was nearest; the new width is laid out around it.
    QScroller::scroller(viewport())->stop();
    QScrollArea::resizeEvent(event);
    layoutPages();
}

void QuadrantPageView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    if (std::abs(delta.x()) <= std::abs(delta.y())) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // A sideways turn steps whole pages, as a swipe does, instead of leaving two halves shown.
    m_wheelRest += delta.x();
    int step = 0;
    while (m_wheelRest >= kWheelStep) {
        m_wheelRest -= kWheelStep;
        --step;
    }
    while (m_wheelRest <= -kWheelStep) {
        m_wheelRest += kWheelStep;
        ++step;
    }
    if (step != 0) {
        setCurrentPage(m_current + step);
    }
    event->accept();
}

} // namespace tarnwick
