#pragma once

#include "core/sync/SyncUploadUi.h"

#include <QObject>

class QWidget;

namespace tarnwick {

// The upload's questions as small dialogs on the window's modal host: the run waits for the
// answer through a callback while the window stays responsive.
class SyncUploadDialogs : public QObject
{
    Q_OBJECT
public:
    // Installs the asker for the root navigator's window (or `window` when given).
    static void install(QWidget *window = nullptr);

    // Shows `request` over `context`; none when there is no window to show it on.
    static QCoro::Task<std::optional<bool>> ask(QWidget *context, SyncDialogRequest request);

Q_SIGNALS:
    void answered(bool ok);
};

} // namespace tarnwick
