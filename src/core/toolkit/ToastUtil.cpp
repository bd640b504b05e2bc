/*
 * Routes messages and loading states to replaceable callbacks, falling back to the log while none
 * is set.
 */
#include "core/toolkit/ToastUtil.h"

#include "core/base/LogUtil.h"

namespace tarnwick {

namespace {
// The function-local static is built on first use, so a sink can be set or called even during
// static initialisation.
ToastUtil::Sink &sink()
{
    static ToastUtil::Sink s;
    return s;
}
ToastUtil::LoadingSink &loadingSink()
{
    static ToastUtil::LoadingSink s;
    return s;
}
} // namespace

void ToastUtil::setSink(Sink s)
{
    sink() = std::move(s);
}

void ToastUtil::setLoadingSink(LoadingSink s)
{
    loadingSink() = std::move(s);
}

void ToastUtil::showToast(const QString &message, ToastType type)
{
    if (!hasVisibleMessage(message)) {
        return;
    }
    if (sink()) {
        sink()(type, message);
        return;
    }
    LogUtil::i(
        QStringLiteral("toast ") + QString::number(static_cast<int>(type)) + QStringLiteral(": ") + message);
}

void ToastUtil::show(const QString &status)
{
    if (loadingSink()) {
        loadingSink()(status);
        return;
    }
    LogUtil::i(QStringLiteral("loading: ") + status);
}

void ToastUtil::dismiss()
{
    // The empty optional tells the sink to take the indicator away; without a sink nothing is
    // logged.
    if (loadingSink()) {
        loadingSink()(std::nullopt);
    }
}

} // namespace tarnwick
