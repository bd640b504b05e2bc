#pragma once

#include <QObject>

class QGraphicsOpacityEffect;
class QVariantAnimation;
class QWidget;

namespace tarnwick {

// Shows and hides one control of the calendar's title bar with a fade: it appears at once and
// fades in, and fades out before it goes (its room goes with it at the end).
class ScheduleBarFade : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDurationMs = 500;

    explicit ScheduleBarFade(QWidget *target);

    // Fades to shown or hidden; without `animate` (the page's first state) it is there at once.
    // A call that changes nothing does nothing.
    void setShown(bool shown, bool animate = true);
    bool isShown() const { return m_shown; }
    // The fade under way or last run: 0 hidden … 1 shown.
    QVariantAnimation *animation() const { return m_animation; }

private:
    void apply(double opacity);

    QWidget *m_target;
    QGraphicsOpacityEffect *m_effect;
    QVariantAnimation *m_animation;
    bool m_shown;
};

} // namespace tarnwick
