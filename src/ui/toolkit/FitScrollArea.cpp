#include "FitScrollArea.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace tarnwick {

namespace {

// How far up the lower edge of a body under a header fades, and the part of it at the bottom
// that hides wholly what lies there (the top of a line just below the fold).
constexpr int kFadeHeight = 24;
constexpr double kFadeSolidFrom = 0.6;

class EdgeFade : public QWidget
{
public:
    explicit EdgeFade(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("fitScrollEdgeFade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        ToolkitTheme::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor surface = ToolkitTheme::color(ToolkitTheme::scheme().surface);
        QColor clear = surface;
        clear.setAlpha(0);
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, clear);
        fade.setColorAt(kFadeSolidFrom, surface);
        fade.setColorAt(1, surface);
        QPainter(this).fillRect(rect(), fade);
    }
};

} // namespace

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
    area->m_fade = new EdgeFade(area);
    QScrollBar *bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, area, &FitScrollArea::placeFade);
    connect(bar, &QScrollBar::rangeChanged, area, &FitScrollArea::placeFade);
    area->placeFade();
    return area;
}

void FitScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeFade();
}

void FitScrollArea::placeFade()
{
    if (!m_fade) {
        return;
    }
    const QRect view = viewport()->geometry();
    m_fade->setGeometry(view.left(), view.bottom() + 1 - kFadeHeight, view.width(), kFadeHeight);
    const QScrollBar *bar = verticalScrollBar();
    m_fade->setVisible(bar->value() < bar->maximum());
    m_fade->raise();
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
