#pragma once

#include <QWidget>

namespace tarnwick {

class TomatoController;

// The focus page's progress ring with the time in its centre. A count-down fills with the part of
// the period gone (primary in work, outline in rest); a count-up turns once a minute with a fading
// arc. A tap opens the immersive page while a period runs.
class CircleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CircleWidget(TomatoController &controller, QWidget *parent = nullptr);
    // The progress drawn, 0..1.
    double progress() const;
    QString timeText() const;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TomatoController &m_controller;
};

} // namespace tarnwick
