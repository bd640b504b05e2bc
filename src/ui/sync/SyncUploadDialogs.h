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

    // Shows `request` over `context` and calls `onAnswer` once it is closed: the button pressed,
    // or closed by Escape or a click beside it; nullptr when nothing could be shown. The dialog
    // stays dismissible: only its buttons are choices.
    static ModalLayer *show(
        QWidget *context, const SyncDialogRequest &request, std::function<void(SyncDialogAnswer)> onAnswer);
    // Shows `request` over `context`; none when there is no window to show it on. A dialog that
    // goes away with its window answers closed.
    static QCoro::Task<std::optional<SyncDialogAnswer>> ask(QWidget *context, SyncDialogRequest request);

Q_SIGNALS:
    void answered(SyncDialogAnswer answer);
};

} // namespace tarnwick
