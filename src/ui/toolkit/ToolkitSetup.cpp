/*
 * Fills the core's hooks and sinks with functions of the UI layer, so that core code reaches
 * checks, sounds and toasts by calling what was installed. Both toast sinks look for their window
 * anew on each call, through one shared helper, so they follow the root navigator as it comes and
 * goes.
 */
#include "ui/toolkit/ToolkitSetup.h"

#include "core/base/LogUtil.h"
#include "core/shell/ShellHooks.h"
#include "core/toolkit/MediaUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/toolkit/CheckUtil.h"
#include "ui/toolkit/SoundEffectPlayer.h"
#include "ui/shell/Navigator.h"
#include "ui/toolkit/ToastPresenter.h"

#include <QPointer>

namespace tarnwick {

namespace {
// `hasFixed` tells a window that was given and has since been destroyed from one that was never
// given: the first yields null and does not fall back to the navigator's window.
QWidget *rootWindow(const QPointer<QWidget> &fixed, bool hasFixed)
{
    if (hasFixed) {
        return fixed ? fixed->window() : nullptr;
    }
    Navigator *nav = Navigator::root();
    return nav ? nav->window() : nullptr;
}

QCoro::Task<bool> checkNewsStep(QWidget *context)
{
    co_return co_await CheckUtil::checkNews(QPointer<QWidget>(context));
}

QCoro::Task<bool> checkUpdateContentStep(QWidget *context)
{
    co_return CheckUtil::checkUpdateContent(context);
}

QCoro::Task<bool> checkUpdateStep(QWidget *context, bool userAsked)
{
    co_return co_await CheckUtil::checkUpdate(QPointer<QWidget>(context), userAsked);
}
} // namespace

void ToolkitSetup::install(QWidget *window)
{
    auto &hooks = shellHooks();
    hooks.checkNews = &checkNewsStep;
    hooks.checkUpdateContent = &checkUpdateContentStep;
    hooks.checkUpdate = &checkUpdateStep;
    MediaUtil::setPlayerFactory([] { return std::make_unique<SoundEffectPlayer>(); });

    // The sinks outlive this call, and a QPointer turns null when its widget is destroyed, so they
    // hold no dangling pointer.
    const QPointer<QWidget> fixed(window);
    const bool hasFixed = window != nullptr;
    ToastUtil::setSink([fixed, hasFixed](ToastType type, const QString &message) {
        if (ToastPresenter *presenter = ToastPresenter::of(rootWindow(fixed, hasFixed))) {
            presenter->showToast(type, message);
        } else {
            LogUtil::i(QStringLiteral("toast without a window: ") + message);
        }
    });
    ToastUtil::setLoadingSink([fixed, hasFixed](const std::optional<QString> &status) {
        ToastPresenter *presenter = ToastPresenter::of(rootWindow(fixed, hasFixed));
        if (!presenter) {
            return;
        }
        if (status) {
            presenter->showLoading(*status);
        } else {
            presenter->dismissLoading();
        }
    });
}

} // namespace tarnwick
