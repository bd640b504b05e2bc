#pragma once

#include <QAbstractButton>

#include <functional>

class QVariantAnimation;

namespace tarnwick {

// An on/off switch (a rounded track with a sliding knob), its track in the primary colour when
// on. A click reports the opposite value; the owner sets it.
class MySwitch : public QAbstractButton
{
    Q_OBJECT
public:
    MySwitch(bool value, std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    void setValue(bool value);
    bool value() const { return m_value; }
    QSize sizeHint() const override { return QSize(41, 25); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_value;
    double m_knob;
    QVariantAnimation *m_slide;
};

} // namespace tarnwick
