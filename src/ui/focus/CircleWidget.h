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
    // Only the time, without the ring (the small width class in landscape).
    void setTextOnly(bool textOnly);
    bool textOnly() const { return m_textOnly; }
    // The time's font as painted now: the width class's size, smaller where it would not fit.
    QFont timeFont() const;
    // The width the time may take: inside the ring, or the whole widget without it.
    double timeRoom() const;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TomatoController &m_controller;
    bool m_textOnly = false;
};

} // namespace tarnwick
