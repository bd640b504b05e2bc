#pragma once

#include <QCoro/QCoroTask>

namespace tarnwick {

// Full sync: what the sync button, a resume and sign-in ask for.
class SyncAll
{
public:
    // Asks for a download and then for an upload. Both only schedule; the download's debounce
    // starts first, so the download runs first and the upload after it.
    static QCoro::Task<void> doAllWork();
};

} // namespace tarnwick
