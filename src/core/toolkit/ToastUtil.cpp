#include "core/toolkit/ToastUtil.h"

#include "core/base/LogUtil.h"

namespace tarnwick {

namespace {
ToastUtil::Sink &sink()
{
    static ToastUtil::Sink s;
    return s;
}
} // namespace

void ToastUtil::setSink(Sink s)
{
    sink() = std::move(s);
}

void ToastUtil::show(ToastType type, const QString &message)
{
    if (sink()) {
        sink()(type, message);
        return;
    }
    LogUtil::i(
        QStringLiteral("toast ") + QString::number(static_cast<int>(type)) + QStringLiteral(": ") + message);
}

} // namespace tarnwick
