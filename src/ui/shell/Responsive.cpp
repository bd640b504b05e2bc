/*
 * Sorts window widths into three classes and lets widgets react when the class changes instead of
 * at each resize. followWidthClass() attaches a watcher that filters the events of a widget and
 * its window, remembers the last class and calls back when it differs. Responsive uses this
 * itself: its constructor stacks the children, calls choose() once and leaves later calls to the
 * watcher.
 */
#include "ui/shell/Responsive.h"

#include "core/shell/MyPlatform.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStackedLayout>

namespace tarnwick {

namespace {

// The numbers only tell the classes apart: 767 gives 0, 768 gives 1 and 992 gives 2.
int widthClass(double width)
{
    return Responsive::isLargeWidth(width) ? 2 : Responsive::isMediumWidth(width) ? 1 : 0;
}

// Watches the window its widget is in: the widget may be moved into another window, and is
// looked at again when it is shown.
class WidthClassWatcher : public QObject
{
public:
    // Being a child of the context, the watcher is deleted with it. m_class starts with the
    // present class, so apply is not called for the initial state; the caller sets that up.
    WidthClassWatcher(QWidget *context, std::function<void()> apply)
        : QObject(context), m_context(context), m_apply(std::move(apply))
    {
        context->installEventFilter(this);
        watchWindow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_context && (type == QEvent::ParentChange || type == QEvent::Show)) {
            watchWindow();
            follow();
        } else if (watched == m_window && type == QEvent::Resize) {
            // Also the widget's own resize when it is the window.
            follow();
        }
        return false;
    }

private:
    void watchWindow()
    {
        QWidget *win = m_context->window();
        if (win == m_window) {
            return;
        }
        // The filter on the context itself must stay, since it reports re-parenting and showing.
        if (m_window && m_window != m_context) {
            m_window->removeEventFilter(this);
        }
        m_window = win;
        if (win != m_context) {
            win->installEventFilter(this);
        }
    }
    void follow()
    {
        const int now = widthClass(Responsive::windowSize(m_context).width());
        if (now != m_class) {
            // Stored before the call, so a resize caused by apply is compared with the new class.
            m_class = now;
            m_apply();
        }
    }

    QWidget *m_context;
    QPointer<QWidget> m_window;
    std::function<void()> m_apply;
    // Must stay declared after m_context, which this initialiser reads.
    int m_class = widthClass(Responsive::windowSize(m_context).width());
};

} // namespace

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

// A null context gives the invalid size -1 by -1, whose width counts as small.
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

// Both sides must be under 500: a window of 480 by 600 gives false.
bool Responsive::isOutsideScreen(const QWidget *context)
{
    const QSizeF size = windowSize(context);
    return size.height() < 500 && size.width() < 500;
}

void Responsive::followWidthClass(QWidget *context, std::function<void()> apply)
{
    new WidthClassWatcher(context, std::move(apply));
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
        // One widget may serve several classes and is added once; null children are left out.
        if (child && m_stack->indexOf(child) < 0) {
            m_stack->addWidget(child);
        }
    }
    choose();
    followWidthClass(this, [this] { choose(); });
}

QWidget *Responsive::current() const
{
    return m_stack->currentWidget();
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
    // When the class has no child, the one already shown stays.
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
        // A square window counts as portrait, and so does having no visible window at the first
        // read; that answer is then kept for the rest of the run.
        return !main || !(main->width() > main->height());
    }();
    return portrait;
}

} // namespace tarnwick
