/*
 * Keeps a close button in step with the window it sits in. Construction, a parent change, a show
 * and a window resize each run follow(), which moves the resize filter to the current window and
 * then sets the button's visibility and the widget's width. The click itself goes to
 * PageUtil::closePage.
 */
#include "ui/toolkit/AppBarRightCloseWidget.h"

#include "ui/shell/IconUtil.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/LeaveGesture.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QToolButton>

namespace tarnwick {

AppBarRightCloseWidget::AppBarRightCloseWidget(QWidget *parent)
    : QWidget(parent)
    , m_button(new QToolButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 12, 0);
    row->addWidget(m_button);
    m_button->setObjectName(QStringLiteral("appBarClose"));
    m_button->setAutoRaise(true);
    m_button->setToolTip(QStringLiteral("关闭"));
    m_button->setIconSize(QSize(20, 20));
    m_button->setFixedSize(36, 36);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 18px; }"));
    ToolkitTheme::follow(m_button, [this] {
        m_button->setIcon(IconUtil::icon(
            QStringLiteral("close"), ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.6), 20));
    });
    connect(m_button, &QToolButton::clicked, this, [this] { PageUtil::closePage(this); });
    markAsLeaveControl(m_button);
    follow();
}

bool AppBarRightCloseWidget::event(QEvent *event)
{
    // When an ancestor moves to another window, no ParentChange arrives here, so the Show that
    // follows is checked too.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        follow();
    }
    return QWidget::event(event);
}

bool AppBarRightCloseWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        follow();
    }
    return QWidget::eventFilter(watched, event);
}

void AppBarRightCloseWidget::follow()
{
    QWidget *win = window();
    // Without a parent, window() is this widget itself; it must not become its own filter, so
    // m_window stays as it was.
    if (win != m_window && win != this) {
        if (m_window) {
            m_window->removeEventFilter(this);
        }
        m_window = win;
        win->installEventFilter(this);
    }
    const bool small = Responsive::isSmall(this);
    m_button->setVisible(!small);
    // 48 is the 36 of the button plus the right margin of 12 set in the constructor.
    setFixedWidth(small ? 0 : 48);
}

} // namespace tarnwick
