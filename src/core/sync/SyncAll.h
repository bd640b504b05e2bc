#pragma once

#include <QCoro/QCoroTask>

namespace tarnwick {

// Full sync: what the sync button, a resume and sign-in ask for.
class SyncAll
{
public:
    // Asks for a download and then for an upload. Both only schedule; the download's debounce
    // starts first, so the download runs first and the upload after it. `userAsked`: the user
    // pressed the sync button, so the upload also sends what the user chose to retry at once.
    static QCoro::Task<void> doAllWork(bool userAsked = false);
};

} // namespace tarnwick
