#pragma once

#include <QObject>
#include <QPointer>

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
    // The height the target's layout asks for at its current width.
    int naturalHeight() const;

private:
    void apply(double t);
    void release();

    QWidget *m_target;
    QVariantAnimation *m_animation;
    QPointer<QWidget> m_fading;
    int m_from = 0;
};

} // namespace tarnwick
