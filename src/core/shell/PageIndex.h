#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

namespace tarnwick {

// The seven main pages of the workspace; the number is the position.
enum class PageIndex { trob = 0, list = 1, schedule = 2, focus = 3, more = 4, data = 5, search = 6 };

// The current main page, remembered under "state_page_index" (1 when absent).
class PageIndexNotifier : public Notifier<int>
{
public:
    static inline const QString kKey = QStringLiteral("state_page_index");

    PageIndexNotifier()
        : Notifier<int>(static_cast<int>(SpUtil::getInt(kKey, 1)))
    {
    }

    // Switches at once; the write is not waited for.
    void savePageIndex(int page)
    {
        set(page);
        SpUtil::putInt(kKey, page);
    }
};

inline const Provider<PageIndexNotifier> pageIndexProvider { [](ProviderContainer &) {
    return std::make_unique<PageIndexNotifier>();
} };

} // namespace tarnwick
