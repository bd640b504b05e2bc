#pragma once

#include <QVariant>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace tarnwick {

enum class MyToggleSwitchSize { large, small };

// A segmented switch: equal segments (16 per character of the longest label, plus 16) on a
// rounded track, the chosen one under a highlight that slides to a new choice. Choosing a
// segment reports its value; the owner sets the new current value.
class MyToggleSwitch : public QWidget
{
    Q_OBJECT
public:
    MyToggleSwitch(MyToggleSwitchSize size, const QVariant &current, const QVariantList &values,
        const QStringList &labels, std::function<void(const QVariant &)> onChanged,
        QWidget *parent = nullptr);

    void setCurrent(const QVariant &value);
    QVariant current() const;
    double segmentWidth() const { return m_segment; }
    // The highlight's place (it may be sliding there).
    QRectF highlightRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    MyToggleSwitchSize m_size;
    QVariantList m_values;
    QStringList m_labels;
    std::function<void(const QVariant &)> m_onChanged;
    int m_index = 0;
    double m_position = 0;
    double m_segment;
    QVariantAnimation *m_slide;
};

} // namespace tarnwick
