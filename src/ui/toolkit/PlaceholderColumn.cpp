/*
 * Starts and styles a placeholder's column: the caller adds its content between begin, which puts
 * in the upper stretch of 16, and end, which adds the lower one.
 */
#include "ui/toolkit/PlaceholderColumn.h"

namespace tarnwick {

QVBoxLayout *PlaceholderColumn::begin(QWidget *w, int height)
{
    if (height > 0) {
        w->setFixedHeight(height);
    }
    w->setSizePolicy(QSizePolicy::Expanding, height > 0 ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    auto *c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    c->addStretch(16);
    return c;
}

QLabel *PlaceholderColumn::centred(QLabel *label)
{
    label->setAlignment(Qt::AlignHCenter);
    label->setContentsMargins(32, 0, 32, 0);
    return label;
}

} // namespace tarnwick
