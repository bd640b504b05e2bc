/*
 * Lays out the three caption buttons and turns clicks on the first two into calls on the window
 * manager; close goes to the top-level window itself. One method, refresh, redraws everything that
 * depends on state: it runs at construction, when the window is maximised or restored, when the
 * theme changes and when setOverBlack changes its flag. The manager may be null, in which case
 * minimise and maximise do nothing. The static lookups search the window's children at each call,
 * so no list of buttons is kept.
 */
#include "ui/toolkit/RealWindowButtons.h"

#include "core/shell/WindowManager.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/ThemeController.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace tarnwick {

RealWindowButtons::RealWindowButtons(WindowManager *window, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
    , m_min(new QToolButton(this))
    , m_max(new QToolButton(this))
    , m_close(new QToolButton(this))
{
    setFixedSize(kSize);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (QToolButton *b : { m_min, m_max, m_close }) {
        // Three buttons of 46 without spacing fill the 138 of kSize exactly, so the two sizes have
        // to change together.
        b->setFixedSize(46, 50);
        b->setAutoRaise(true);
        b->setIconSize(QSize(20, 20));
        // A click here must not take the keyboard focus away from the page.
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
    }
    m_min->setToolTip(QStringLiteral("最小化"));
    m_close->setToolTip(QStringLiteral("关闭"));
    // The style sheet in refresh picks this button out by its name to give it a red hover.
    m_close->setObjectName(QStringLiteral("captionClose"));
    connect(m_min, &QToolButton::clicked, this, [this] {
        if (m_window) {
            m_window->minimize();
        }
    });
    connect(m_max, &QToolButton::clicked, this, [this] {
        if (!m_window) {
            return;
        }
        // The state is read at the click and not remembered, so it also holds when the window was
        // maximised by other means.
        if (m_window->isMaximized()) {
            m_window->unmaximize();
        } else {
            m_window->maximize();
        }
    });
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (QWidget *w = this->window()) {
            w->close();
        }
    });
    if (m_window) {
        connect(m_window, &WindowManager::maximized, this, &RealWindowButtons::refresh);
        connect(m_window, &WindowManager::unmaximized, this, &RealWindowButtons::refresh);
    }
    connect(&ThemeController::instance(), &ThemeController::changed, this, &RealWindowButtons::refresh);
    refresh();
}

QRect RealWindowButtons::areaIn(const QWidget *window)
{
    if (!window) {
        return {};
    }
    // Just a direct child counts here, unlike in `of`, which searches at any depth. isVisibleTo
    // looks at hiding below the window, so the area is already known before the window itself is
    // shown; in a window 1000 wide it starts at x 862.
    const auto *buttons = window->findChild<RealWindowButtons *>(QString(), Qt::FindDirectChildrenOnly);
    if (!buttons || !buttons->isVisibleTo(window)) {
        return {};
    }
    // Always the top right corner: read from the window's size, which a resize has changed before
    // the window moves the buttons there (views placed on the same resize see the new corner).
    return QRect(QPoint(window->width() - buttons->width(), 0), buttons->size());
}

void RealWindowButtons::setOverBlack(bool overBlack)
{
    if (m_overBlack != overBlack) {
        m_overBlack = overBlack;
        refresh();
    }
}

RealWindowButtons *RealWindowButtons::of(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    return window ? window->findChild<RealWindowButtons *>() : nullptr;
}

QColor RealWindowButtons::foreground() const
{
    const ThemeData &t = ThemeController::instance().current();
    // Dark mode's text on black reads there in either mode.
    return m_overBlack ? QColor(0xE3, 0xE3, 0xE3) : ThemeController::color(t.scheme.onSurface);
}

void RealWindowButtons::refresh()
{
    const QColor fg = foreground();
    // Without a manager the window counts as not maximised, and the button shows the maximise
    // icon.
    const bool maximized = m_window && m_window->isMaximized();
    // The colour is drawn into the icons, so a new foreground needs new icons; a style sheet alone
    // would not recolour them.
    m_min->setIcon(IconUtil::icon(QStringLiteral("win_min"), fg, 20));
    m_max->setIcon(
        IconUtil::icon(maximized ? QStringLiteral("win_restore") : QStringLiteral("win_max"), fg, 20));
    m_max->setToolTip(maximized ? QStringLiteral("还原") : QStringLiteral("最大化"));
    m_close->setIcon(IconUtil::icon(QStringLiteral("win_close"), fg, 20));
    setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 0; background: transparent; }"
                                 "QToolButton:hover { background: rgba(128,128,128,0.18); }"
                                 "QToolButton#captionClose:hover { background: #E81123; }"));
}

} // namespace tarnwick
