#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace tarnwick {

class Navigator;

// Opens a detail page out of the list row that was tapped (the container transform of a small
// window): the row's rectangle grows into the whole page over 300 ms while the row fades out and
// the page fades in, on the surface colour, without rounding or shadow. The page is the real one,
// pushed at once; this layer lies over it for the time of the transition, showing the screen as
// it was around the growing rectangle, and then goes.
class DetailContainerTransform : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDurationMs = 300;

    // Pushes the route `routeName` on `nav` and runs the transition from `origin`, the row's
    // rectangle on the screen. Without an origin (or on nothing of `nav`) the page is pushed
    // plainly and nullptr returned.
    static DetailContainerTransform *push(Navigator *nav, const QString &routeName, const QRect &origin);

    QVariantAnimation *animation() const { return m_animation; }
    // The container's rectangle now, in the navigator's coordinates.
    QRect containerRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DetailContainerTransform(Navigator *nav, const QPixmap &before, const QRect &from);

    QPixmap m_before;
    QPixmap m_closed;
    QRect m_from;
    QVariantAnimation *m_animation;
    double m_progress = 0;
};

} // namespace tarnwick
