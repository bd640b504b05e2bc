#pragma once

#include "core/focus/TomatoState.h"

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace tarnwick {

class TomatoController;

// The focus page's progress ring with the time in its centre. A count-down fills with the part of
// the period gone (primary in work, outline in rest); a count-up turns once a minute with a fading
// arc. A tap opens the immersive page while a period runs.
class CircleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CircleWidget(TomatoController &controller, QWidget *parent = nullptr);
    // The progress drawn, 0..1.
    double progress() const;
    QString timeText() const;
    // Only the time, without the ring (the small width class in landscape).
    void setTextOnly(bool textOnly);
    bool textOnly() const { return m_textOnly; }
    // The time's font as painted now: the width class's size, smaller where it would not fit.
    QFont timeFont() const;
    // The width the time may take: inside the ring, or the whole widget without it.
    double timeRoom() const;
    // The size the page measured for the ring in the room it has. The layout gives it that much
    // where it can, never more; it is no minimum, so a window shown large can be made small again
    // (the page measures anew in the smaller room).
    void setPreferredSize(const QSize &size);
    QSize sizeHint() const override { return m_preferred; }
    QSize minimumSizeHint() const override { return { 0, 0 }; }
    // The cross-fade of the two rings when the type changes.
    QVariantAnimation *typeFade() const { return m_typeFade; }
    static constexpr int kTypeFadeMs = 300;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // One ring and its time, as `state` has them.
    // `circle` is where the ring's stroke runs; none where only the time is drawn.
    void paintFace(QPainter &p, const TomatoState &state, const QRectF &circle) const;

    TomatoController &m_controller;
    // The state last drawn, and while the type cross-fades, the ring of the type it leaves.
    TomatoState m_shown;
    std::optional<TomatoState> m_leaving;
    QVariantAnimation *m_typeFade;
    bool m_textOnly = false;
    QSize m_preferred { 120, 120 };
};

} // namespace tarnwick
