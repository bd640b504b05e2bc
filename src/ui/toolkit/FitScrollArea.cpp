#include "FitScrollArea.h"

#include <algorithm>

namespace tarnwick {

int preferredHeight(const QWidget *w, int width)
{
    // A widget's own height limits hold even when its layout would wrap into less.
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    return std::clamp(h, w->minimumHeight(), w->maximumHeight());
}

FitScrollArea::FitScrollArea(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setWidget(content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Layouts ask the size policy, not the virtual, whether a height depends on the width.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    content->installEventFilter(this);
}

FitScrollArea *FitScrollArea::underHeader(QWidget *content, QWidget *parent)
{
    auto *area = new FitScrollArea(content, parent);
    area->m_followsWidth = false;
    QSizePolicy policy = area->sizePolicy();
    policy.setHeightForWidth(false);
    area->setSizePolicy(policy);
    return area;
}

bool FitScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The content's layout changed what it needs: the layouts above cache this area's hints.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

QSize FitScrollArea::sizeHint() const
{
    // A widget without a layout has no size hint; its fixed or minimum size stands in.
    const QSize hint = widget()->sizeHint().expandedTo(widget()->minimumSize());
    // A body under a header asks for its content's height at the width it has.
    return m_followsWidth || width() <= 0 ? hint : QSize(hint.width(), preferredHeight(widget(), width()));
}

} // namespace tarnwick
