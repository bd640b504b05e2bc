#pragma once

#include <QtGlobal>

namespace tarnwick::shots {

// Runs every animation of the process (entrances, slides, fades, cross-fades) `factor` times as
// fast. Pictures and checks look at where views come to rest, never at how they get there, and
// waiting out a third of a second per screen is most of what taking them costs. Timers are not
// touched: a message card still stays for its time.
void speedUpAnimations(double factor);

// From now on "now" stands still (at this moment) while timers go on running in real time: a
// picture's relative times ("刚刚", "3分钟前") and a running period's time read the same
// whatever the pictures before it took.
void holdNowStill();

// The timers the application started through its clock (once holdNowStill ran) that are still
// to fire, counting only those started for less than `shorterThanMs`.
int pendingProductTimers(qint64 shorterThanMs);

} // namespace tarnwick::shots
