/*
 * Lays a detail page out as a stack of four widgets and picks one from the state of the item
 * watch, telling the caller whether the page itself is showing. The app bar is built in two calls,
 * with the page's own buttons added between them, and its controls are shown or hidden by window
 * size and the full-screen flag. One event filter, on the owner and on its window, refreshes those
 * controls and turns unhandled Escape and Back keys into a step back.
 */
#include "ui/detail/DetailPageFrame.h"

#include "core/base/ProviderContainer.h"
#include "core/detail/DetailState.h"
#include "ui/detail/DetailItemWatch.h"
#include "ui/detail/DetailNavigation.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/EmptyWidget.h"
#include "ui/toolkit/LeaveGesture.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/PageWindowButtons.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
}

DetailPageFrame::DetailPageFrame(QWidget *owner, const QString &emptyText)
    : QObject(owner)
    , m_owner(owner)
    , m_stack(new QStackedLayout(owner))
    , m_empty(new EmptyWidget(emptyText))
    , m_error(TT::label(QString(), &ThemeData::bodyMedium, [] { return TT::color(TT::scheme().error); }))
    , m_page(new QWidget)
    , m_column(new QVBoxLayout(m_page))
{
    // Has to stay at index 0, which present() selects by number; the other three are selected by
    // widget.
    m_stack->addWidget(new QWidget); // loading: nothing
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_page);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    connect(&globalProviderContainer().read(detailFullScreenModeProvider), &NotifierBase::changed, this,
        &DetailPageFrame::updateChrome);
    owner->installEventFilter(this);
}

TextButton *DetailPageFrame::barButton(const QString &text, const QString &tooltip, QWidget *parent)
{
    auto *b = new TextButton(text, [] { return TT::color(TT::scheme().onSurface, 0.75); }, &ThemeData::titleMedium, parent);
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setPadding(QMargins(8, 6, 8, 6));
    // A click leaves the keyboard focus, and so the caret, in the field being edited.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QHBoxLayout *DetailPageFrame::addAppBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("detail_app_bar"));
    auto *line = new QHBoxLayout(bar);
    line->setContentsMargins(4, 4, 0, 4);
    line->setSpacing(0);
    // On a small window the page is a pushed route whose bar leads with the usual back control.
    m_back = barButton(QStringLiteral("←"), QStringLiteral("返回"), bar);
    m_back->setObjectName(QStringLiteral("detail_back"));
    connect(m_back, &QAbstractButton::clicked, this, [this] { DetailNavigation::back(m_owner); });
    markAsLeaveControl(m_back);
    line->addWidget(m_back);
    m_close = barButton(QStringLiteral("✕"), QStringLiteral("关闭"), bar);
    m_close->setObjectName(QStringLiteral("detail_close"));
    connect(m_close, &QAbstractButton::clicked, this, [this] { DetailNavigation::close(m_owner); });
    markAsLeaveControl(m_close);
    line->addWidget(m_close);
    line->addStretch(1);
    m_fullScreen = barButton(QStringLiteral("⤢"), QStringLiteral("全屏"), bar);
    connect(m_fullScreen, &QAbstractButton::clicked, this, [] {
        auto &flag = globalProviderContainer().read(detailFullScreenModeProvider);
        flag.set(!flag.value());
    });
    line->addWidget(m_fullScreen);
    m_column->addWidget(bar);
    return line;
}

void DetailPageFrame::finishAppBar(QHBoxLayout *bar)
{
    // Added last, after the buttons the page put on the row, so these end up at the right edge.
    bar->addWidget(new RightPageWindowButtons);
    updateChrome();
}

void DetailPageFrame::updateChrome()
{
    // present() may call this on a frame without an app bar; addAppBar makes the three buttons
    // together, so testing one covers them all.
    if (!m_close) {
        return;
    }
    const bool full = globalProviderContainer().read(detailFullScreenModeProvider).value();
    const bool small = Responsive::isSmall(m_owner);
    // Back and close never show together. On a large window in full screen both are hidden and
    // only the toggle remains, its tooltip then offering the way out.
    m_back->setVisible(small);
    m_close->setVisible(!small && !full);
    m_fullScreen->setVisible(Responsive::isLarge(m_owner));
    m_fullScreen->setToolTip(full ? QStringLiteral("退出全屏") : QStringLiteral("全屏"));
}

bool DetailPageFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner && event->type() == QEvent::Resize) {
        updateChrome();
    }
    if (watched == m_owner && event->type() == QEvent::Show) {
        followWindow();
    }
    // Escape or the Back key (the mouse's back button arrives as it) that nothing focused took:
    // from a control of the page itself, or from anywhere else in the window (the list beside the
    // page, or no control at all).
    const bool backKey = event->type() == QEvent::KeyPress
        && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Back);
    // Accepting the event and returning true are both needed: otherwise Qt could hand the key on
    // to the parent widget, and the filter on the window would step back a second time.
    if (backKey && (watched == m_owner || watched == m_window) && takesBackRequests()) {
        event->accept();
        DetailNavigation::back(m_owner);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void DetailPageFrame::followWindow()
{
    // Runs at each show, because the page may have been put into another window since. An owner
    // that is its own window already has the filter.
    QWidget *window = m_owner->window();
    if (window == m_owner || window == m_window) {
        return;
    }
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    m_window = window;
    m_window->installEventFilter(this);
}

bool DetailPageFrame::takesBackRequests() const
{
    // The page is what the window shows on top: in a route of its own (small and medium windows)
    // or beside the list (large ones), with nothing pushed over it and no card open over it; an
    // open card or pop-up takes the key first and closes.
    Navigator *navigator = Navigator::root();
    QWidget *top = navigator ? navigator->currentPage() : nullptr;
    const ModalHost *host = ModalHost::of(m_owner);
    return m_owner->isVisible() && top && top->isAncestorOf(m_owner) && !(host && host->topLayer());
}

bool DetailPageFrame::present(const DetailItemWatch &watch, std::optional<TodoWithCategory> &item)
{
    updateChrome();
    if (watch.todoIndexId().isEmpty()) {
        item.reset();
        m_stack->setCurrentWidget(m_empty);
        return false;
    }
    if (watch.loading()) {
        // While an earlier record is held, the stack keeps what it shows. Returning false tells
        // the caller that there is no newer record to fill the page from yet.
        if (!item) {
            m_stack->setCurrentIndex(0);
        }
        return false;
    }
    // Tested before the item, because a failed watch can still hold the record delivered before
    // the failure. `item` is left as it was.
    if (!watch.error().isEmpty()) {
        m_error->setText(watch.error());
        m_stack->setCurrentWidget(m_error);
        return false;
    }
    if (!watch.item()) {
        item.reset();
        m_stack->setCurrentWidget(m_empty);
        return false;
    }
    item = watch.item();
    m_stack->setCurrentWidget(m_page);
    return true;
}

} // namespace tarnwick
