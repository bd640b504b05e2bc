#pragma once

#include <QString>

namespace tarnwick {

// Asks the phone's home-screen cards to redraw; a burst of requests makes one refresh, 2 s
// after the last. The desktop has no cards: the refresh only logs.
class HomeWidgetUtil
{
public:
    static constexpr qint64 kDelayMs = 2000;
    static void update(const QString &reason);
    // Refreshes done so far (tests).
    static int refreshCount();
    static void resetForTests();
};

} // namespace tarnwick
