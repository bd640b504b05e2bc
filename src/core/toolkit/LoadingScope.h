#pragma once

#include "core/toolkit/ToastUtil.h"

namespace tarnwick {

// Shows the loading indicator for the lifetime of the object, so that a failure on the way
// cannot leave it up.
class LoadingScope
{
public:
    explicit LoadingScope(const QString &status) { ToastUtil::show(status); }
    ~LoadingScope() { ToastUtil::dismiss(); }
    LoadingScope(const LoadingScope &) = delete;
    LoadingScope &operator=(const LoadingScope &) = delete;
};

} // namespace tarnwick
