#pragma once

#include <QtGlobal>

#include <stdexcept>

namespace tarnwick {

// The process-wide sync epoch: every upload or download run takes the value at its start and
// stops at its next step once it has changed. Sign-out raises it before it touches any data, so
// no run of the old user writes after that point, and while a sign-out is under way no run
// starts: the tables it empties stay empty.
//
// The values are read on the database worker too: a download's writes check, inside their own
// transaction, that the session they were made for is still the current one.
class SyncEpoch
{
public:
    static qint64 syncEpoch();
    // Raises the epoch by one and yields the new value.
    static qint64 raise();

    // A sign-out begins (the epoch is raised) and ends; runs started in between stop at once.
    static void beginSignOut();
    static void endSignOut();
    static bool signingOut();

    // Whether a run that took `epoch` at its start may still write: the epoch is unchanged and no
    // sign-out is under way. Safe on any thread.
    static bool isCurrent(qint64 epoch);
    // Throws SyncSessionEnded unless isCurrent(epoch).
    static void requireCurrent(qint64 epoch);
};

// A write of a sync run whose session has ended (signed out or signed out meanwhile); it is
// rolled back whole.
class SyncSessionEnded : public std::runtime_error
{
public:
    SyncSessionEnded()
        : std::runtime_error("the sync session ended: signed out")
    {
    }
};

} // namespace tarnwick
