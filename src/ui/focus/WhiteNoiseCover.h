#pragma once

#include <QWidget>

namespace tarnwick {

// The round picture of one white noise: its own colours and first character in a 30 px circle,
// set in a 32 px ring of the surface colour with a soft shadow; it can be turned by an angle.
class WhiteNoiseCover : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSize = 32;

    explicit WhiteNoiseCover(int index, QWidget *parent = nullptr);

    void setIndex(int index);
    void setAngle(double degrees);
    int index() const { return m_index; }
    double angle() const { return m_angle; }

    // Paints the cover of noise `index` into `box` (kSize square), turned by `degrees`, at `opacity`.
    static void paint(QPainter &painter, const QRectF &box, int index, double degrees, double opacity = 1.0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_index;
    double m_angle = 0;
};

} // namespace tarnwick
