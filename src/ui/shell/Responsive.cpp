#include "ui/shell/Responsive.h"

#include "core/shell/MyPlatform.h"

#include <QApplication>
#include <QEvent>
#include <QStackedLayout>

namespace tarnwick {

double Responsive::doubleSizeForWidth(double width)
{
    if (isLargeWidth(width)) {
        return 80;
    }
    if (isMediumWidth(width)) {
        return 64;
    }
    return 48;
}

QSizeF Responsive::windowSize(const QWidget *context)
{
    if (!context) {
        return {};
    }
    const QWidget *window = context->window();
    return QSizeF(window->width(), window->height());
}

bool Responsive::isLandscape(const QWidget *context)
{
    const QSizeF size = windowSize(context);
    return size.width() > size.height();
}

bool Responsive::isOutsideScreen(const QWidget *context)
{
    const QSizeF size = windowSize(context);
    return size.height() < 500 && size.width() < 500;
}

bool Responsive::isMobile()
{
    return MyPlatform::isOhos();
}

Responsive::Responsive(QWidget *small, QWidget *medium, QWidget *large, QWidget *parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)), m_small(small), m_medium(medium), m_large(large)
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    for (QWidget *child : {m_small, m_medium, m_large}) {
        if (child && m_stack->indexOf(child) < 0) {
            m_stack->addWidget(child);
        }
    }
    watchWindow();
    choose();
}

QWidget *Responsive::current() const
{
    return m_stack->currentWidget();
}

void Responsive::watchWindow()
{
    QWidget *win = window();
    if (win == m_watchedWindow) {
        return;
    }
    if (m_watchedWindow && m_watchedWindow != this) {
        m_watchedWindow->removeEventFilter(this);
    }
    m_watchedWindow = win;
    if (win != this) {
        win->installEventFilter(this);
    }
}

bool Responsive::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        choose();
    }
    return QWidget::eventFilter(watched, event);
}

bool Responsive::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        watchWindow();
        choose();
    } else if (event->type() == QEvent::Resize && window() == this) {
        choose();
    }
    return QWidget::event(event);
}

void Responsive::choose()
{
    const double width = windowSize(this).width();
    QWidget *pick = m_small;
    if (isLargeWidth(width)) {
        pick = m_large;
    } else if (isMediumWidth(width)) {
        pick = m_medium;
    }
    if (pick && m_stack->currentWidget() != pick) {
        m_stack->setCurrentWidget(pick);
    }
}

double ScreenUtil::getBottomBarHeight()
{
    const double inset = getTrueBottomBarHeight();
    return inset == 0 ? 28 : inset;
}

bool ScreenUtil::isPortrait()
{
    static const bool portrait = [] {
        const QWidget *main = QApplication::activeWindow();
        if (!main) {
            const auto tops = QApplication::topLevelWidgets();
            for (const QWidget *w : tops) {
                if (w->isVisible()) {
                    main = w;
                    break;
                }
            }
        }
        return !main || !(main->width() > main->height());
    }();
    return portrait;
}

} // namespace tarnwick
