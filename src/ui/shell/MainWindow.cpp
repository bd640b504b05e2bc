#include "ui/shell/MainWindow.h"

#include "ui/shell/Navigator.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/RealWindowButtons.h"

#include <QApplication>
#include <QKeyEvent>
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

void MainWindow::releaseFocus()
{
    if (QWidget *focused = QApplication::focusWidget(); focused && focused->window() == this) {
        focused->clearFocus();
    }
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    // A press reaches the window itself only when nothing under the pointer took it: a control,
    // a field, a list or an editor accepts its own presses, and only empty space and plain text
    // pass them on. Such a press ends the editing of the focused field and, in the top strip,
    // moves the window (it has no system title bar).
    releaseFocus();
    if (event->button() == Qt::LeftButton && event->position().y() < kCaptionHeight && windowHandle()) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->position().y() < kCaptionHeight) {
        isMaximized() ? showNormal() : showMaximized();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // With no control focused the keys come to the window itself: they are for the dialog on
    // top (a loading indicator that came and went may have taken its focus), else the page.
    if (ModalLayer *top = ModalHost::of(this)->topLayer()) {
        QCoreApplication::sendEvent(top, event);
        return;
    }
    if (m_navigator && m_navigator->leaveByKey(event)) {
        return;
    }
    QWidget::keyPressEvent(event);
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
    // The mouse's back button goes back wherever the pointer is, also over a list or an editor
    // that takes every press: it arrives as the Back key where the keyboard's keys go, so the
    // open dialog, the page on top or the detail each leave as they do for Escape.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent *>(event)->button() == Qt::BackButton) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != this) {
            return QWidget::eventFilter(watched, event);
        }
        if (type == QEvent::MouseButtonRelease) {
            QWidget *focused = QApplication::focusWidget();
            QWidget *target = focused && focused->window() == this ? focused : this;
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier));
        }
        return true;
    }
    // The window's border resizes it, before any child under the pointer sees the press.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove) {
        return QWidget::eventFilter(watched, event);
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this || !windowHandle()) {
        return QWidget::eventFilter(watched, event);
    }
    auto *mouse = static_cast<QMouseEvent *>(event);
    const Qt::Edges edges = edgesAt(mapFromGlobal(mouse->globalPosition().toPoint()));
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
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edges) {
        windowHandle()->startSystemResize(edges);
        return true;
    }
    return false;
}

} // namespace tarnwick
