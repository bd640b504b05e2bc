#include "ui/sync/SyncUploadDialogs.h"

#include "ui/shell/Navigator.h"
#include "ui/sync/DialogAnswerOnce.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ModalHost.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace tarnwick {

QCoro::Task<std::optional<SyncDialogAnswer>> SyncUploadDialogs::ask(
    QWidget *context, SyncDialogRequest request)
{
    if (!context) {
        co_return std::nullopt;
    }
    auto *answer = new SyncUploadDialogs;
    const auto answerOnce = dialogAnswerOnce(answer, &SyncUploadDialogs::answered);
    ModalLayer *layer = show(context, request, answerOnce);
    if (!layer) {
        answer->deleteLater();
        co_return std::nullopt;
    }
    // A dialog that goes away with its window counts as closed, so the run never waits for ever.
    QObject::connect(
        layer, &QObject::destroyed, answer, [answerOnce] { answerOnce(SyncDialogAnswer::Closed); });
    const SyncDialogAnswer given = co_await qCoro(answer, &SyncUploadDialogs::answered);
    answer->deleteLater();
    co_return given;
}

ModalLayer *SyncUploadDialogs::show(
    QWidget *context, const SyncDialogRequest &request, std::function<void(SyncDialogAnswer)> onAnswer)
{
    SimpleDialogOptions options;
    options.okText = request.okText;
    options.cancelText = request.cancelText;
    options.subContent = request.subContent;
    if (onAnswer) {
        // A button reports itself before the dialog's close, which then tells nothing more; a
        // close without a button (Escape, a click beside the dialog) is no choice of either.
        auto chosen = std::make_shared<bool>(false);
        options.onOk = [onAnswer, chosen] {
            *chosen = true;
            onAnswer(SyncDialogAnswer::Confirmed);
        };
        options.onCancel = [onAnswer, chosen] {
            *chosen = true;
            onAnswer(SyncDialogAnswer::Cancelled);
        };
        options.onClosed = [onAnswer, chosen](bool) {
            if (!*chosen) {
                onAnswer(SyncDialogAnswer::Closed);
            }
        };
    }
    return DialogUtil::showSimpleDialog(context, request.content, request.title, options);
}

void SyncUploadDialogs::install(QWidget *window)
{
    QPointer<QWidget> fixed(window);
    const bool hasFixed = window != nullptr;
    const auto context = [fixed, hasFixed]() -> QWidget * {
        if (hasFixed) {
            return fixed.data();
        }
        Navigator *nav = Navigator::root();
        return nav ? nav->window() : nullptr;
    };
    // A window hidden in the tray cannot be answered: the refusal waits for a later run instead of
    // holding the sync queue until the window is opened again.
    SyncUploadUi::setAsker(
        [context](SyncDialogRequest request) -> QCoro::Task<std::optional<SyncDialogAnswer>> {
            return SyncUploadDialogs::ask(context(), std::move(request));
        },
        [context] {
            QWidget *shown = context();
            return shown && shown->isVisible();
        });
}

} // namespace tarnwick
