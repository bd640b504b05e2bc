#pragma once

#include <QWidget>

#include <vector>

class QVariantAnimation;

namespace tarnwick {

// Shows one of its children at a time, all laid in the same place; changing the child while the
// box is on screen cross-fades from the old one to the new one, and the old one is hidden when
// the fade ends. A change while the box is not on screen takes effect at once. It asks for the
// size of the child it shows (of both while they cross-fade).
class FocusCrossFade : public QWidget
{
    Q_OBJECT
public:
    // `alignment` places each child at the size it asks for; without one a child fills the box.
    FocusCrossFade(int durationMs, Qt::Alignment alignment = {}, QWidget *parent = nullptr);

    // The first child added is the one shown.
    void addChild(QWidget *child);
    void setCurrent(int index);
    int current() const { return m_current; }
    QVariantAnimation *animation() const { return m_fade; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place(QWidget *child);
    void apply(double t);

    std::vector<QWidget *> m_children;
    int m_current = -1;
    int m_leaving = -1;
    QVariantAnimation *m_fade;
    Qt::Alignment m_alignment;
};

} // namespace tarnwick
