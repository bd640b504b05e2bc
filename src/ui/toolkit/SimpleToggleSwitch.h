#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace tarnwick {

// A row of labels with a small pill under the chosen one that slides to a new choice over
// 300 ms. A tap on a label reports its index; the owner sets the new selection. No labels: no
// room taken.
class SimpleToggleSwitch : public QWidget
{
    Q_OBJECT
public:
    SimpleToggleSwitch(int selected, const QStringList &labels, std::function<void(int)> onChanged,
        double indicatorWidth, double itemWidth, QWidget *parent = nullptr);

    void setSelected(int index);
    int selected() const { return m_selected; }
    // The pill's place once it has arrived.
    QRectF indicatorRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double pillLeftFor(int index) const;
    QStringList m_labels;
    std::function<void(int)> m_onChanged;
    double m_indicatorWidth;
    double m_itemWidth;
    int m_selected;
    double m_pillLeft = 0;
    QVariantAnimation *m_slide;
};

} // namespace tarnwick
