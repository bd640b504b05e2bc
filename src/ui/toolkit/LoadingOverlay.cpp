/*
 * Covers a window with a faint mask and centres a box holding a spinner and a status text. The
 * constructor builds the box and then shows, raises and focuses the overlay, so creating one is
 * enough to block the window. From then on it swallows the presses and keys that reach it, and
 * each resize places the box again.
 */
#include "ui/toolkit/LoadingOverlay.h"

#include "ui/toolkit/Spinner.h"
#include "ui/toolkit/SurfaceFrame.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
}

LoadingOverlay::LoadingOverlay(const QString &status, QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("loadingOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    auto *box = new SurfaceFrame(
        HarmonyRectangleBorder(10), [] { return TT::color(TT::scheme().surface); }, this);
    m_box = box;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(new Spinner(
                          Spinner::Kind::fadingCircle, 45,
                          [] { return TT::color(TT::data().paint.accentIcon); }, 1200, box),
        0, Qt::AlignHCenter);
    m_text = TT::label(
        status, &ThemeData::bodyMedium, [] { return TT::color(TT::data().paint.accentText); }, box);
    m_text->setObjectName(QStringLiteral("loadingStatus"));
    m_text->setAlignment(Qt::AlignCenter);
    column->addWidget(m_text);
    setGeometry(window->rect());
    show();
    raise();
    // Taking the focus draws keys away from the page's controls; keyPressEvent then accepts them
    // so that they don't travel on to the window.
    setFocus(Qt::PopupFocusReason);
}

QString LoadingOverlay::status() const
{
    return m_text->text();
}

void LoadingOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The box keeps 24 pixels free on each side but stays between 120 and 240 wide: a 200 wide
    // window gives 152, a 400 wide one 240.
    const int w = std::min(240, std::max(120, width() - 48));
    // A layout answers -1 when its height doesn't depend on the width, so the size hint serves as
    // the lower bound.
    const int h = std::max(m_box->layout()->totalHeightForWidth(w), m_box->sizeHint().height());
    m_box->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void LoadingOverlay::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), TT::color(TT::scheme().onSurface, 0.1));
}

void LoadingOverlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void LoadingOverlay::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

} // namespace tarnwick
