#pragma once

#include <QWidget>

class QVariantAnimation;

namespace tarnwick {

class AudioManager;
class TomatoController;
class WhiteNoiseNotifier;

// The white-noise control of the focus page's title bar: the no-sound icon while silent,
// otherwise the chosen noise's cover, which turns once every 10 s while its loop plays. A tap
// offers silence and the ten noises; a noise chosen plays at once in a running work period.
class WhiteNoiseWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTurnMs = 10000;
    static constexpr int kFadeMs = 200;

    explicit WhiteNoiseWidget(QWidget *parent = nullptr);

    // What it shows (tests and screenshots).
    bool coverShown() const;
    // How far the cover is painted over the no-sound icon (0 to 1; in between while fading).
    double coverOpacity() const;
    bool turning() const;
    double angle() const;
    // Row 0 is silence, rows 1 to 10 the noises in list order.
    void choose(int row);
    // Opens the choice as a tap does.
    void openChoice();

    QSize sizeHint() const override { return { 40, 40 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void follow();

    WhiteNoiseNotifier &m_noise;
    AudioManager &m_audio;
    TomatoController &m_controller;
    QVariantAnimation *m_turn;
    QVariantAnimation *m_fade;
    double m_angle = 0;
    double m_coverOpacity = 0;
};

} // namespace tarnwick
