#pragma once

#include "core/sync/SyncUploadUi.h"

#include <QObject>

class QWidget;

#include <functional>

namespace tarnwick {

class ModalLayer;

// The upload's questions as small dialogs on the window's modal host: the run waits for the
// answer through a callback while the window stays responsive.
class SyncUploadDialogs : public QObject
{
    Q_OBJECT
public:
    // Installs the asker for the root navigator's window (or `window` when given).
    static void install(QWidget *window = nullptr);

    // Shows `request` over `context` and calls `onClosed` once it is closed (true for the
    // confirm button); nullptr when nothing could be shown.
    static ModalLayer *show(QWidget *context, const SyncDialogRequest &request, std::function<void(bool ok)> onClosed);
    // Shows `request` over `context`; none when there is no window to show it on.
    static QCoro::Task<std::optional<bool>> ask(QWidget *context, SyncDialogRequest request);

Q_SIGNALS:
    void answered(bool ok);
};

} // namespace tarnwick
