#include "ui/shell/MainWindow.h"

#include "ui/shell/Navigator.h"
#include "ui/toolkit/RealWindowButtons.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace tarnwick {

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("mainWindow"));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    qApp->installEventFilter(this);
}

void MainWindow::setContent(QWidget *content, WindowManager *manager)
{
    auto *column = qobject_cast<QVBoxLayout *>(layout());
    if (!column) {
        column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
    }
    if (m_content) {
        column->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    m_navigator = qobject_cast<Navigator *>(content);
    column->addWidget(content);
    // Children added to a window that is already on screen stay hidden until shown.
    content->show();
    if (!m_buttons) {
        m_buttons = new RealWindowButtons(manager, this);
        m_buttons->move(width() - m_buttons->width(), 0);
        m_buttons->show();
    }
    m_buttons->raise();
    if (m_navigator) {
        // Pages opened later must not cover the caption buttons.
        connect(m_navigator, &Navigator::routeChanged, m_buttons, &QWidget::raise);
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_buttons) {
        m_buttons->move(width() - m_buttons->width(), 0);
        m_buttons->raise();
    }
}

void MainWindow::releaseFocusOnEmptyPress(QWidget *pressed)
{
    // A press that no control claims (an empty area, plain text) ends the editing of the
    // focused field; controls and fields keep or take the focus themselves.
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused->window() != this) {
        return;
    }
    for (QWidget *w = pressed; w && w != this; w = w->parentWidget()) {
        if ((w->focusPolicy() & Qt::ClickFocus) || qobject_cast<QAbstractButton *>(w)
            || qobject_cast<QAbstractSlider *>(w) || qobject_cast<QAbstractScrollArea *>(w)) {
            if (w == pressed || !qobject_cast<QAbstractScrollArea *>(w)) {
                return;
            }
        }
    }
    focused->clearFocus();
}

Qt::Edges MainWindow::edgesAt(const QPoint &pos) const
{
    Qt::Edges edges;
    if (isMaximized() || isFullScreen()) {
        return edges;
    }
    if (pos.x() < kResizeMargin) {
        edges |= Qt::LeftEdge;
    }
    if (pos.x() >= width() - kResizeMargin) {
        edges |= Qt::RightEdge;
    }
    if (pos.y() < kResizeMargin) {
        edges |= Qt::TopEdge;
    }
    if (pos.y() >= height() - kResizeMargin) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
        && type != QEvent::MouseButtonDblClick) {
        return QWidget::eventFilter(watched, event);
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this || !windowHandle()) {
        return QWidget::eventFilter(watched, event);
    }
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint pos = mapFromGlobal(mouse->globalPosition().toPoint());
    const Qt::Edges edges = edgesAt(pos);
    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)) {
            setCursor(Qt::SizeFDiagCursor);
        } else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge)) {
            setCursor(Qt::SizeBDiagCursor);
        } else if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
            setCursor(Qt::SizeHorCursor);
        } else if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
            setCursor(Qt::SizeVerCursor);
        } else {
            unsetCursor();
        }
        return false;
    }
    if (type == QEvent::MouseButtonPress) {
        releaseFocusOnEmptyPress(widget);
    }
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    if (type == QEvent::MouseButtonPress && edges) {
        windowHandle()->startSystemResize(edges);
        return true;
    }
    // The top strip moves the window where no control takes the press.
    const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget)
        || qobject_cast<QAbstractScrollArea *>(widget->parentWidget());
    if (pos.y() < kCaptionHeight && !control) {
        if (type == QEvent::MouseButtonDblClick) {
            isMaximized() ? showNormal() : showMaximized();
            return true;
        }
        windowHandle()->startSystemMove();
        return true;
    }
    return false;
}

} // namespace tarnwick
