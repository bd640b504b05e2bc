#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

namespace tarnwick {

// The hint shown during a rest: a title, a message and the name of its icon.
struct RestMessageState
{
    QString title;
    QString message;
    QString icon;
    bool operator==(const RestMessageState &) const = default;

    // The two hints, in a fixed order.
    static const QList<RestMessageState> &all();
};

// Holds the current rest hint, drawn at random at first and again by `random`.
class RestMessageNotifier : public Notifier<RestMessageState>
{
public:
    RestMessageNotifier();
    // Draws one of the two hints, each with probability 1/2 (the same one may come again).
    void random();
};

inline const Provider<RestMessageNotifier> restMessageProvider { [](ProviderContainer &) {
    return std::make_unique<RestMessageNotifier>();
} };

} // namespace tarnwick
