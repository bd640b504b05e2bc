#pragma once

class QWidget;

namespace tarnwick {

// Lets the free area of a title bar move its window: a left press on the bar itself starts the
// system's move. Presses on the bar's buttons and fields are theirs and never reach it.
void moveWindowFromBar(QWidget *bar);

} // namespace tarnwick
