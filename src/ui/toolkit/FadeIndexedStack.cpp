#include "ui/toolkit/FadeIndexedStack.h"

#include <QPainter>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace tarnwick {

// The fade is a cover in the colour behind the stack, laid over the page and cleared step by
// step. An opacity effect on the stack would do the same, but a widget under an effect is
// painted through the effect's own picture: on a real X server the panels and headers of a page
// under the stack's effect (and under the nested stacks' effects) were left out of the window's
// painting, showing black or the previous page there for good.
class FadeIndexedStack::Cover : public QWidget
{
public:
    explicit Cover(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    void setLevel(double level)
    {
        m_level = level;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor colour = backgroundColour();
        colour.setAlphaF(std::clamp(m_level, 0.0, 1.0) * colour.alphaF());
        QPainter(this).fillRect(rect(), colour);
    }

private:
    // What shows through the stack where its pages draw nothing: the first ancestor that fills
    // its background, else the window's colour.
    QColor backgroundColour() const
    {
        for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (w->autoFillBackground() || w->isWindow()) {
                return w->palette().color(w->backgroundRole());
            }
        }
        return palette().color(QPalette::Window);
    }

    double m_level = 0;
};

FadeIndexedStack::FadeIndexedStack(std::vector<Builder> builders, int durationMs, QWidget *parent)
    : QWidget(parent)
    , m_builders(std::move(builders))
    , m_pages(m_builders.size(), nullptr)
    , m_stack(new QStackedLayout(this))
    , m_cover(new Cover(this))
    , m_fade(new QVariantAnimation(this))
    , m_fadeEnd(new QTimer(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_fade->setDuration(durationMs);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &level) { m_cover->setLevel(level.toDouble()); });
    connect(m_fade, &QVariantAnimation::finished, this, &FadeIndexedStack::endFade);
    // On a real X server the fade of a stack built during the start was seen to stay at its
    // first frame (running, at time 0), which would leave the page covered until something
    // else ended it. The fade ends at its time whatever the animation does.
    m_fadeEnd->setSingleShot(true);
    m_fadeEnd->setInterval(durationMs + 50);
    connect(m_fadeEnd, &QTimer::timeout, this, &FadeIndexedStack::endFade);
}

void FadeIndexedStack::setIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(m_builders.size()) || index == m_index) {
        return;
    }
    m_index = index;
    auto &page = m_pages[static_cast<size_t>(index)];
    if (!page) {
        page = m_builders[static_cast<size_t>(index)]();
        m_stack->addWidget(page);
    }
    m_stack->setCurrentWidget(page);
    if (isVisible()) {
        startFade();
    } else {
        m_fadePending = true;
    }
}

void FadeIndexedStack::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_fadePending) {
        startFade();
    }
}

void FadeIndexedStack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_cover->setGeometry(rect());
}

void FadeIndexedStack::startFade()
{
    // A stack built before its window is on screen fades in when it appears.
    m_fadePending = false;
    m_fade->stop();
    m_cover->setGeometry(rect());
    m_cover->setLevel(1.0);
    m_cover->show();
    m_cover->raise();
    m_fade->start();
    m_fadeEnd->start();
}

bool FadeIndexedStack::isFading() const
{
    return m_cover->isVisible();
}

void FadeIndexedStack::endFade()
{
    m_fadeEnd->stop();
    if (m_fade->state() != QAbstractAnimation::Stopped) {
        m_fade->stop();
    }
    m_cover->hide();
}

QWidget *FadeIndexedStack::page(int index) const
{
    return index >= 0 && index < static_cast<int>(m_pages.size()) ? m_pages[static_cast<size_t>(index)]
                                                                  : nullptr;
}

} // namespace tarnwick
