#pragma once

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

    // Runs to shown or hidden; a call that changes nothing does nothing.
    void setShown(bool shown);
    // Stands shown or hidden at once, without animating (a state known only once laid out).
    void jumpTo(bool shown);
    bool isShown() const { return m_shown; }
    // 0 hidden … 1 shown.
    double progress() const { return m_value; }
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
};

} // namespace tarnwick
