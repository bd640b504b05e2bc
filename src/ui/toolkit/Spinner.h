#pragma once

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace tarnwick {

// A busy indicator drawn in code:
// - fadingCircle: dots around a circle, each fading in turn (the loading overlay, the sync
//   indicator);
// - wave: five bars rising and falling one after the other (the loading placeholder);
// - ring: a progress ring, an arc turning round a faint track (a small busy mark beside text).
// The colour is read on every paint, so it follows the theme.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { fadingCircle, wave, ring };
    Spinner(
        Kind kind, int size, std::function<QColor()> color, int periodMs = 1200, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Kind m_kind;
    int m_size;
    std::function<QColor()> m_color;
    QVariantAnimation *m_turn;
    double m_phase = 0;
};

} // namespace tarnwick
