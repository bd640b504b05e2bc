#pragma once

#include <QtGlobal>

namespace tarnwick {

// What a sync run captures at its start: the sync epoch and the signed-in user. A run checks
// `shouldAbort` before each of its steps and after every reply, and stops once a sign-out or a
// change of user has happened since it started, so nothing of the old user is written, or once
// the database file was found damaged.
struct SyncRunCapture
{
    qint64 epoch = 0;
    qint64 userId = -1;

    static SyncRunCapture capture();
    // True when the epoch moved, a sign-out is under way, nobody is signed in, the stored user
    // differs, or the database file is damaged.
    bool shouldAbort() const;
};

} // namespace tarnwick
