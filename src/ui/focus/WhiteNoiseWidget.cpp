/*
 * Shows the current white noise as a small button and opens a sheet to choose another or silence.
 * A choice is written to the noise notifier and passed to the timer controller; changes of the
 * noise or audio notifier then come back through follow, which steers two animations. One fades
 * between the mute icon and the cover, the other turns the cover, and both only store a number and
 * request a repaint for paintEvent to read.
 */
#include "ui/focus/WhiteNoiseWidget.h"

#include "core/base/ProviderContainer.h"
#include "core/focus/TomatoController.h"
#include "core/focus/WhiteNoise.h"
#include "ui/focus/WhiteNoiseCover.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

namespace tarnwick {

namespace {

// One row of the choice: an icon (or cover) and a name side by side, centred, 56 px high.
QWidget *whiteNoiseChoiceRow(QWidget *picture, const QString &name)
{
    auto *row = new QWidget;
    row->setFixedHeight(56);
    auto *h = new QHBoxLayout(row);
    h->setSpacing(12);
    h->addStretch(1);
    picture->setParent(row);
    h->addWidget(picture);
    h->addWidget(ToolkitTheme::label(
        name, &ThemeData::bodyLarge, [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); },
        row));
    h->addStretch(1);
    return row;
}

} // namespace

WhiteNoiseWidget::WhiteNoiseWidget(QWidget *parent)
    : QWidget(parent)
    , m_noise(globalProviderContainer().read(whiteNoiseProvider))
    , m_audio(globalProviderContainer().read(audioManagerProvider))
    , m_controller(globalProviderContainer().read(tomatoTimerControllerProvider))
    , m_turn(new QVariantAnimation(this))
    , m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("whiteNoise"));
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("白噪音"));
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(kTurnMs);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toDouble();
        update();
    });
    m_fade->setDuration(kFadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_coverOpacity = v.toDouble();
        update();
    });
    // Set before the first follow, so the widget opens in its final state: the opacity already
    // equals the target and no fade starts.
    m_coverOpacity = m_noise.value().isSilent ? 0 : 1;
    connect(&m_noise, &NotifierBase::changed, this, [this] { follow(); });
    connect(&m_audio, &NotifierBase::changed, this, [this] { follow(); });
    ToolkitTheme::follow(this, [this] { update(); });
    follow();
}

void WhiteNoiseWidget::follow()
{
    const double target = m_noise.value().isSilent ? 0 : 1;
    // A fade still heading the other way is given up, even where it has not moved yet: left to
    // run, it would end on the state taken back.
    if (m_fade->state() == QAbstractAnimation::Running && m_fade->endValue().toDouble() != target) {
        m_fade->stop();
    }
    // The new fade starts from the opacity reached so far, so a reversal does not jump: if silence
    // is chosen at 0.4 on the way to 1, the old fade stops and a new one runs from 0.4 to 0. A
    // fade already heading for the target is left alone, so repeated signals do not restart it.
    if (m_coverOpacity != target && m_fade->state() != QAbstractAnimation::Running) {
        m_fade->setStartValue(m_coverOpacity);
        m_fade->setEndValue(target);
        m_fade->start();
    }
    // The cover turns while a loop plays and stands where it is otherwise.
    if (m_audio.value().playing) {
        // Resuming keeps the angle where the cover stood; start would begin again at 0 degrees, so
        // it is used only for the first turn.
        if (m_turn->state() == QAbstractAnimation::Paused) {
            m_turn->resume();
        } else if (m_turn->state() == QAbstractAnimation::Stopped) {
            m_turn->start();
        }
    } else if (m_turn->state() == QAbstractAnimation::Running) {
        m_turn->pause();
    }
    // Switching from one noise to another may start no animation, so the new picture needs a
    // repaint of its own.
    update();
}

// Tells the chosen state at once, while coverOpacity may still be partway through its fade.
bool WhiteNoiseWidget::coverShown() const
{
    return !m_noise.value().isSilent;
}

bool WhiteNoiseWidget::turning() const
{
    return m_turn->state() == QAbstractAnimation::Running;
}

double WhiteNoiseWidget::coverOpacity() const
{
    return m_coverOpacity;
}

double WhiteNoiseWidget::angle() const
{
    return m_angle;
}

// Row 0 is silence and row n is noise n - 1, so row 3 selects index 2; other rows are ignored. The
// index is stored before silence is lifted, so listeners to the silent state already find the new
// noise, and the controller is called last, once both are set.
void WhiteNoiseWidget::choose(int row)
{
    if (row == 0) {
        m_noise.updateSilentState(true);
        m_controller.closeWhiteNoise();
    } else if (row >= 1 && row <= WhiteNoise::all().size()) {
        m_noise.updateIndex(row - 1);
        m_noise.updateSilentState(false);
        m_controller.openWhiteNoise();
    }
}

void WhiteNoiseWidget::openChoice()
{
    const QColor ink = ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant);
    QList<QWidget *> rows;
    auto *silent = new QLabel;
    silent->setFixedSize(WhiteNoiseCover::kSize, WhiteNoiseCover::kSize);
    silent->setAlignment(Qt::AlignCenter);
    silent->setPixmap(IconUtil::pixmap(QStringLiteral("no_sound"), ink, 24, devicePixelRatioF()));
    // The silent row must come first and the noises follow in list order, because choose works
    // from the row number alone.
    rows.append(whiteNoiseChoiceRow(silent, QStringLiteral("无声")));
    for (int i = 0; i < WhiteNoise::all().size(); ++i) {
        auto *bar = whiteNoiseChoiceRow(new WhiteNoiseCover(i), WhiteNoise::all().at(i).name);
        bar->setObjectName(QStringLiteral("WhiteNoiseBar"));
        rows.append(bar);
    }
    // The sheet's callback may run after this widget is gone; the guarded pointer then reads null
    // and the choice is dropped.
    QPointer<WhiteNoiseWidget> self(this);
    BottomSheetUtil::showListBottomSheet(this, rows, [self](int row) {
        if (self) {
            self->choose(row);
        }
    });
}

void WhiteNoiseWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the button cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        openChoice();
    }
}

void WhiteNoiseWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the cover: in the 40 px widget the 32 px box starts at 4.
    const QRectF box((width() - WhiteNoiseCover::kSize) / 2.0, (height() - WhiteNoiseCover::kSize) / 2.0,
        WhiteNoiseCover::kSize, WhiteNoiseCover::kSize);
    if (m_coverOpacity < 1) {
        p.setOpacity(1 - m_coverOpacity);
        const int icon = 24;
        p.drawPixmap(QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon),
            IconUtil::pixmap(QStringLiteral("no_sound"),
                ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant), icon, devicePixelRatioF()));
        p.setOpacity(1);
    }
    // The two opacities add up to 1, so at 0.25 the cover is faint over an icon at 0.75. Choosing
    // silence leaves the index untouched, which lets the old cover fade out with its own picture.
    if (m_coverOpacity > 0) {
        WhiteNoiseCover::paint(
            p, box, static_cast<int>(m_noise.value().currentIndex), m_angle, m_coverOpacity);
    }
}

} // namespace tarnwick
