#pragma once

#include <QEasingCurve>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace tarnwick {

// Shows or hides its child by growing it down from its top edge while fading it in, and
// shrinking it back up while fading it out. Hidden, it takes no room. Created visible or hidden,
// it starts there without animating.
class MyAnimatedVisibility : public QWidget
{
    Q_OBJECT
public:
    MyAnimatedVisibility(QWidget *child, bool visible, int durationMs = 300, QWidget *parent = nullptr);

    // Runs to shown or hidden (or, without `animate`, is there at once); a call that changes
    // nothing does nothing.
    void setShown(bool shown, bool animate = true);
    bool isShown() const { return m_shown; }
    // 0 hidden … 1 shown.
    double progress() const { return m_value; }
    // The run between shown and hidden (its duration, where it is going).
    QVariantAnimation *animation() const { return m_animation; }
    // How the height and the opacity follow the run: by default the height eases out and the
    // opacity eases in.
    void setCurves(const QEasingCurve &size, const QEasingCurve &opacity);
    QWidget *child() const { return m_child; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A child whose height follows its width (wrapped text) gets that height, not its hint's.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply(double value);
    int fullHeight() const;
    QWidget *m_child;
    QVariantAnimation *m_animation;
    QGraphicsOpacityEffect *m_opacity;
    bool m_shown;
    double m_value;
    QEasingCurve m_sizeCurve { QEasingCurve::OutCubic };
    QEasingCurve m_opacityCurve { QEasingCurve::InCubic };
};

} // namespace tarnwick
