#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace tarnwick {

// Shows one child; handing it a child under a new key cross-fades from the old child to the new
// one (both centred over each other at the top) while its size moves to the new child's, over
// 300 ms. The same key keeps the child as it is.
class AnimatedSwitcherSize : public QWidget
{
    Q_OBJECT
public:
    explicit AnimatedSwitcherSize(QWidget *parent = nullptr);

    // Takes `child`; deletes it at once when `key` equals the current key.
    void setChild(QWidget *child, const QString &key);
    QWidget *child() const { return m_current; }
    QString key() const { return m_key; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(QWidget *w);
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_leaving;
    QString m_key;
    QVariantAnimation *m_animation;
    QSize m_from;
    double m_t = 1;
};

} // namespace tarnwick
