#pragma once

#include <QEasingCurve>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace tarnwick {

// A vertical wheel of items 48 high that loops: the item under its centre has an index that
// grows or shrinks without bound as the wheel turns, and item k shows the label of k mod the
// item count. It settles on whole items and reports the centred index whenever it changes. A
// mouse-wheel notch or an arrow key turns it one item; a drag turns it freely.
class LoopingWheel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kItemHeight = 48;

    LoopingWheel(int itemCount, int startIndex, QWidget *parent = nullptr);

    int itemCount() const { return m_count; }
    // The index under the centre.
    int currentIndex() const;
    // The label of an item (by its reduced value) and whether to draw it emphasised.
    void setLabel(std::function<QString(int value)> label) { m_label = std::move(label); }
    void setEmphasis(std::function<bool(int value)> emphasis) { m_emphasis = std::move(emphasis); }

    // Turns the wheel to `index` over `ms` (at once for 0).
    void animateTo(int index, int ms, QEasingCurve curve = QEasingCurve::OutCubic);
    // Where the wheel is heading (the centred index once it has settled).
    int targetIndex() const { return m_target; }

Q_SIGNALS:
    void indexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setPosition(double position);

    int m_count;
    double m_position;
    int m_target;
    int m_reported;
    QVariantAnimation *m_animation;
    std::function<QString(int)> m_label;
    std::function<bool(int)> m_emphasis;
    double m_pixelScroll = 0;
    bool m_dragging = false;
    double m_dragStartY = 0;
    double m_dragStartPosition = 0;
};

} // namespace tarnwick
