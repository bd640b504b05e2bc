#pragma once

#include <QString>

#include <functional>

namespace tarnwick::test {

// Points every per-user directory (settings, data, cache) at a fresh temporary folder, pins
// the time zone and locale, and selects the offscreen platform unless one is set. Call before
// the application object exists.
void prepareProcessEnvironment();

// A folder that lives as long as the test process; removed at exit.
QString processTempDir();

// Keeps the sign-in token in a file of `folder` only (no secret service is asked) and forgets
// the token held before: every test starts signed out of the token store.
void useTokenFileIn(const QString &folder);

// Runs the pending events of the event loop until `done` is true or `timeoutMs` of real time
// passed. Returns `done()`.
bool processEventsUntil(const std::function<bool()> &done, int timeoutMs = 5000);

// Lets the work started so far on the database and the settings store end and its answers
// arrive, however long that takes: each round delivers the pending events (which may start more
// work), waits until the settings store has written what it was given, and then until the
// database worker has run every statement queued before a marker statement of its own (it runs
// them in arrival order). An answer that starts more work (a live query running again after a
// change, a page reading more once it has rows) is waited for by the next round.
void settleStores(int rounds = 5);

} // namespace tarnwick::test
