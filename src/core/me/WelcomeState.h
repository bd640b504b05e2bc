#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

#include <array>

namespace tarnwick {

// The first-run flags: welcome page n is done when page(n) is true ("welcome_page_n").
struct WelcomeState
{
    std::array<bool, 8> pages {};

    bool page(int n) const { return pages.at(static_cast<size_t>(n - 1)); }
    bool operator==(const WelcomeState &) const = default;

    static QString key(int n) { return QStringLiteral("welcome_page_") + QString::number(n); }
    static WelcomeState load();
};

class WelcomeStateNotifier : public Notifier<WelcomeState>
{
public:
    WelcomeStateNotifier()
        : Notifier<WelcomeState>(WelcomeState::load())
    {
    }
    // Marks welcome page n (1..8) done and stores it.
    void setPageDone(int n);
};

inline const Provider<WelcomeStateNotifier> welcomeStateProvider { [](ProviderContainer &) {
    return std::make_unique<WelcomeStateNotifier>();
} };

} // namespace tarnwick
