#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QVariantAnimation;
class QWidget;

namespace tarnwick {

// Eases a widget from the height it had before a change of content to the height its layout now
// asks for, optionally fading a child in over the same time. While it runs the widget's height is
// fixed; at the end the layout owns it again, so content that changes meanwhile still settles.
class HeightTransition : public QObject
{
    Q_OBJECT
public:
    HeightTransition(QWidget *target, int durationMs);

    // Starts from `fromHeight` (the height before the change). A hidden target, or one whose
    // height does not change and has nothing to fade, just takes its new height.
    void runFrom(int fromHeight, QWidget *fadeIn = nullptr);
    bool isRunning() const;
    // Ends a running change where it is and hands the height back to the layout.
    void stop();
    // Jumps a running change to its end, as if its time had run out (finished is emitted).
    void finish();
    // The height the target's layout asks for at its current width.
    int naturalHeight() const;
    // Eases towards the height `target` gives instead of the layout's; it is read each frame, so a
    // window resized meanwhile moves the end.
    void setTargetHeight(std::function<int()> target) { m_targetHeight = std::move(target); }

Q_SIGNALS:
    // A change ran to its end and the layout owns the height again; not emitted by stop().
    void finished();

private:
    void apply(double t);
    void release();
    int endHeight() const { return m_targetHeight ? m_targetHeight() : naturalHeight(); }

    QWidget *m_target;
    QVariantAnimation *m_animation;
    QPointer<QWidget> m_fading;
    int m_from = 0;
    std::function<int()> m_targetHeight;
};

} // namespace tarnwick
