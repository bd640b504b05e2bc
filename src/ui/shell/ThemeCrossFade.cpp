/*
 * Each cover is a label that is a child of the window it hides and owns both its opacity effect
 * and its animation. One deletion therefore releases all three, whether the fade has finished or
 * the window goes away first.
 */
#include "ui/shell/ThemeCrossFade.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVariantAnimation>
#include <QWidget>

namespace tarnwick {

void ThemeCrossFade::coverVisibleWindows()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isVisible() || window->isMinimized() || window->size().isEmpty()) {
            continue;
        }
        auto *cover = new QLabel(window);
        // Clicks reach the window beneath while the picture fades.
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The new cover is not shown yet, so it is not in the picture. A cover still fading from
        // an earlier change is, so a second change starts from the mix then on screen.
        cover->setPixmap(window->grab());
        cover->setGeometry(window->rect());
        auto *opacity = new QGraphicsOpacityEffect(cover);
        opacity->setOpacity(1.0);
        cover->setGraphicsEffect(opacity);
        cover->show();
        cover->raise();
        auto *fade = new QVariantAnimation(cover);
        fade->setDuration(kDurationMs);
        fade->setEasingCurve(QEasingCurve::Linear);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        QObject::connect(fade, &QVariantAnimation::valueChanged, opacity,
                         [opacity](const QVariant &v) { opacity->setOpacity(v.toDouble()); });
        QObject::connect(fade, &QVariantAnimation::finished, cover, &QObject::deleteLater);
        fade->start();
    }
}

} // namespace tarnwick
