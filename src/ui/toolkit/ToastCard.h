#pragma once

#include "core/toolkit/ToastGeometry.h"
#include "ui/toolkit/SurfaceFrame.h"

#include <QPointer>

class QVariantAnimation;
class QPropertyAnimation;

namespace tarnwick {

// One message card: the kind's icon and title, the message, a close button and a progress bar
// along the bottom edge that runs for the card's life. A horizontal swipe dismisses it; a tap
// or a long press does nothing. The presenter places it and ends it.
class ToastCard : public SurfaceFrame
{
    Q_OBJECT
public:
    static constexpr int kLifeMs = 3000;

    ToastCard(ToastType type, const QString &message, ToastCorner corner, QWidget *parent);
    ToastType type() const { return m_type; }
    ToastCorner corner() const { return m_corner; }
    QString title() const;
    QString message() const { return m_message; }
    // The height the text needs at the card's width.
    int neededHeight() const;
    bool isLeaving() const { return m_leaving; }
    // Where the card is going or stands.
    QRect target() const { return m_target; }

    // Slides in from the corner's side to `target`, or moves there when shown already.
    void moveTo(const QRect &target, bool animate);
    // Slides out towards its side and deletes itself.
    void leave();

    // The title and the icon colour of a kind.
    static QString titleOf(ToastType type);
    static QColor colorOf(ToastType type);
    // The colour of a kind's progress bar, and of the track it runs over.
    static QColor progressColorOf(ToastType type);
    static QColor progressTrackColor() { return QColor::fromRgba(0xFFF3F3F3); }

Q_SIGNALS:
    // The close button or a swipe asked the card to go.
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ToastType m_type;
    QString m_message;
    ToastCorner m_corner;
    QVariantAnimation *m_progress;
    QPointer<QPropertyAnimation> m_move;
    double m_done = 0;
    bool m_placed = false;
    bool m_leaving = false;
    QRect m_target;
    std::optional<QPoint> m_pressAt;
};

} // namespace tarnwick
