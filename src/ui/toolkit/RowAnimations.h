#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

namespace tarnwick {

// Short animations of the rows of one list view that its delegate paints (an arrow's turn, a
// fade-in). Only rows that are animating have state: a start time by row key. While any row
// animates, a frame timer repaints the viewport; once the last one has run its course the
// entries are gone and nothing is scheduled. Time comes from the injectable clock.
class RowAnimations : public QObject
{
    Q_OBJECT
public:
    RowAnimations(int durationMs, QObject *parent = nullptr);
    ~RowAnimations() override;

    // The widget repainted on every frame (the list view's viewport).
    void setViewport(QWidget *viewport) { m_viewport = viewport; }
    int durationMs() const { return m_durationMs; }

    // Starts the animation of the row `key` from its beginning.
    void start(const QString &key);
    // How far the row's animation has come, eased, from 0 to 1; 1 for a row not animating.
    double progress(const QString &key) const;
    bool isAnimating(const QString &key) const;
    // Some row is animating.
    bool isRunning() const { return !m_started.isEmpty(); }

    // A mark of the row `key` that shows while `shown`: the opacity to paint it at. A change of
    // `shown` since the row was last asked fades the mark in or out over the duration; a row
    // asked for the first time shows its mark as it is, without fading.
    double fade(const QString &key, bool shown);

    // The eased progress `elapsedMs` after the start of an animation of `durationMs`: 0 at the
    // start, 1 from the end on (and for a clock that went backwards).
    static double eased(qint64 elapsedMs, int durationMs);
    // The turn of an expand arrow in degrees: it ends at 90 when expanded, 0 when collapsed,
    // and comes from the other end.
    static double arrowAngle(bool expanded, double progress);

private:
    void frame();
    void schedule();

    int m_durationMs;
    QPointer<QWidget> m_viewport;
    QHash<QString, qint64> m_started;
    // Whether the mark of each row asked by `fade` was shown when last asked.
    QHash<QString, bool> m_shown;
    quint64 m_timer = 0;
};

} // namespace tarnwick
