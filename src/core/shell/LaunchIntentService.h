#pragma once

#include "core/base/ProviderContainer.h"

#include <QJsonObject>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tarnwick {

enum class LaunchIntentSource { widget, push };

// A request from outside the view tree to show something (a card or push-message click).
struct LaunchIntent
{
    LaunchIntentSource source = LaunchIntentSource::widget;
    QJsonObject payload;

    // The text form of a payload value (whole numbers without a fraction, objects and lists as
    // compact JSON, null and absent as the empty text).
    static QString textOf(const QJsonValue &value);

    // The intent as one JSON object ("source": "widget" or "push", "payload"), as a second start
    // hands it to the first; fromJson yields nothing for anything else.
    QJsonObject toJson() const;
    static std::optional<LaunchIntent> fromJson(const QJsonValue &value);
};

// Buffers launch intents until the root view registers its handler, then hands each one over,
// oldest first. The handler's failures never reach the sender; they are logged.
class LaunchIntentService
{
public:
    static constexpr size_t kMaxBuffered = 32;
    using Handler = std::function<void(const LaunchIntent &)>;

    // The process-wide instance (the one in the global provider container).
    static LaunchIntentService &instance();

    void emitFromWidget(const QJsonObject &payload) { emitIntent({ LaunchIntentSource::widget, payload }); }
    void emitFromPush(const QJsonObject &payload) { emitIntent({ LaunchIntentSource::push, payload }); }
    void emitIntent(const LaunchIntent &intent);
    // Sets the handler (replacing any) and replays the buffered intents.
    void registerHandler(Handler handler);
    size_t bufferedCount() const { return m_queue.size(); }
    // Removes and returns the intents still waiting for a handler, oldest first (a second start
    // hands them to the first before it ends).
    std::vector<LaunchIntent> takeBuffered();

private:
    void safeDispatch(const LaunchIntent &intent);

    std::deque<LaunchIntent> m_queue;
    Handler m_handler;
};

inline const Provider<LaunchIntentService> launchIntentServiceProvider { [](ProviderContainer &) {
    return std::make_unique<LaunchIntentService>();
} };

} // namespace tarnwick
