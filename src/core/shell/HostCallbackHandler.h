#pragma once

#include <QString>

#include <memory>

namespace tarnwick {

// What the native host can ask of the application: refresh the task lists, and report clicks
// on home-screen cards and push messages, which become launch intents.
class HostCallbackHandler
{
public:
    virtual ~HostCallbackHandler() = default;
    virtual void refreshTodoStream();
    // Throws when the text is not JSON.
    virtual void onHarmonyWidgetClickAction(const QString &json);
    virtual void onHarmonyReceiveMessage(const QString &json);
    virtual void onHarmonyPushClickAction(const QString &customContent);
};

// Registers the handler on the four callback channels (in-process only on the desktop).
class HostCallbackApi
{
public:
    static void setUp(std::shared_ptr<HostCallbackHandler> handler);
    static QString channelName(const QString &callback);
};

} // namespace tarnwick
