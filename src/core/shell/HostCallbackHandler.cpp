/*
 * Turns messages from the native host into calls on a HostCallbackHandler, and the outcome of each
 * call into a reply envelope. setUp registers one closure per callback with HostChannel; those for
 * callbacks with an argument go through withArgument, which unpacks the text and translates
 * exceptions. Widget and push clicks are decoded from JSON and handed to LaunchIntentService,
 * while a received message is only logged. Malformed JSON is thrown and so reaches the host as an
 * error reply; well-formed JSON that is not the object a click needs is logged and dropped, and
 * the host still gets a success reply.
 */
#include "core/shell/HostCallbackHandler.h"

#include "core/base/LogUtil.h"
#include "core/shell/HostChannel.h"
#include "core/shell/LaunchIntentService.h"
#include "core/shell/ShellHooks.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace tarnwick {

namespace {
// Any JSON value, also a bare number or text at the top level.
std::optional<QJsonValue> decodeJson(const QString &text)
{
    QJsonParseError error {};
    // QJsonDocument takes only an array or object at the top level, so the text is wrapped in
    // brackets first: `5` is parsed as `[5]` and comes back as element 0.
    const QJsonDocument doc = QJsonDocument::fromJson((u'[' + text + u']').toUtf8(), &error);
    // The size check refuses what the brackets would otherwise let through: empty text becomes
    // `[]` with no element, and `1,2` becomes a list of two.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        return std::nullopt;
    }
    return doc.array().at(0);
}

QString typeName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
        return QStringLiteral("Null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("num");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Array:
        return QStringLiteral("List");
    case QJsonValue::Object:
        return QStringLiteral("Map");
    default:
        return QStringLiteral("Undefined");
    }
}

QString compactHostJson(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QVariant errorReply(const QString &code, const QString &message, const QVariant &details)
{
    return QVariantList { code, message, details };
}

// Wraps one handler function into the reply envelope of its channel.
HostChannel::Handler withArgument(
    std::shared_ptr<HostCallbackHandler> handler, void (HostCallbackHandler::*fn)(const QString &))
{
    return [handler, fn](const QVariant &message) -> std::optional<QVariant> {
        // A message that is not a list gets no envelope at all, unlike a list with a bad argument
        // 0, which throws inside the try and is answered with an error reply.
        if (message.typeId() != QMetaType::QVariantList) {
            return std::nullopt;
        }
        try {
            const QVariantList args = message.toList();
            if (args.isEmpty() || args.at(0).typeId() != QMetaType::QString) {
                throw std::invalid_argument("argument 0 is not a text");
            }
            (handler.get()->*fn)(args.at(0).toString());
            return QVariant(QVariantList {});
        } catch (const PlatformException &e) {
            // PlatformException derives from std::exception, so it has to be caught first;
            // otherwise its code and details would be lost to the generic "error" reply below.
            return errorReply(e.code(), e.message(), e.details());
        } catch (const std::exception &e) {
            return errorReply(QStringLiteral("error"), QString::fromUtf8(e.what()), QVariant());
        }
    };
}
} // namespace

void HostCallbackHandler::refreshTodoStream()
{
    LogUtil::d(QStringLiteral("HostCallbackHandler refreshTodoStream"));
    // The hook may be unset; the call then does nothing and the host still sees success.
    if (shellHooks().refreshTodoStream) {
        shellHooks().refreshTodoStream();
    }
}

void HostCallbackHandler::onHarmonyWidgetClickAction(const QString &json)
{
    const auto value = decodeJson(json);
    if (!value) {
        throw std::invalid_argument("FormatException: invalid JSON");
    }
    if (!value->isObject()) {
        // Valid JSON of another kind is not an error: `5` logs the type "num" and returns
        // normally.
        LogUtil::d(QStringLiteral("onHarmonyWidgetClickAction type = ") + typeName(*value));
        return;
    }
    const QJsonObject object = value->toObject();
    LogUtil::d(QStringLiteral("onHarmonyWidgetClickAction converted = ") + compactHostJson(object));
    LaunchIntentService::instance().emitFromWidget(object);
}

void HostCallbackHandler::onHarmonyReceiveMessage(const QString &json)
{
    const auto value = decodeJson(json);
    if (!value) {
        throw std::invalid_argument("FormatException: invalid JSON");
    }
    LogUtil::d(QStringLiteral("onHarmonyReceiveMessage = ") + LaunchIntent::textOf(*value));
}

void HostCallbackHandler::onHarmonyPushClickAction(const QString &customContent)
{
    LogUtil::d(QStringLiteral("onHarmonyPushClickAction customContent = ") + customContent);
    const auto value = decodeJson(customContent);
    if (!value) {
        throw std::invalid_argument("FormatException: invalid JSON");
    }
    if (!value->isObject()) {
        LogUtil::d(QStringLiteral("onHarmonyPushClickAction type = ") + typeName(*value));
        return;
    }
    const QJsonObject object = value->toObject();
    LogUtil::d(QStringLiteral("onHarmonyPushClickAction converted = ") + compactHostJson(object));
    QJsonObject copy = object;
    copy.insert(QStringLiteral("route"), QStringLiteral("todoDetail"));
    const QJsonValue inner = copy.value(QStringLiteral("customContent"));
    QJsonObject innerObject;
    bool haveInner = false;
    if (inner.isString() && !inner.toString().isEmpty()) {
        // Nested text that does not decode to an object is passed over without throwing, unlike
        // the outer text; the push is still emitted, only without a lifted id.
        if (const auto decoded = decodeJson(inner.toString()); decoded && decoded->isObject()) {
            innerObject = decoded->toObject();
            haveInner = true;
        }
    } else if (inner.isObject()) {
        innerObject = inner.toObject();
        haveInner = true;
    }
    if (haveInner) {
        const QJsonValue id = innerObject.value(QStringLiteral("todoIndexId"));
        if (!id.isUndefined() && !id.isNull()) {
            copy.insert(QStringLiteral("todoIndexId"), LaunchIntent::textOf(id));
        }
    }
    LaunchIntentService::instance().emitFromPush(copy);
}

QString HostCallbackApi::channelName(const QString &callback)
{
    return HostChannel::prefix() + QStringLiteral("HostCallbackApi.") + callback;
}

// The closures share ownership of the handler, so it lives as long as any of them stays
// registered. It must not be null, since each call dereferences it.
void HostCallbackApi::setUp(std::shared_ptr<HostCallbackHandler> handler)
{
    HostChannel::setMessageHandler(channelName(QStringLiteral("onHarmonyPushClickAction")),
        withArgument(handler, &HostCallbackHandler::onHarmonyPushClickAction));
    HostChannel::setMessageHandler(channelName(QStringLiteral("onHarmonyReceiveMessage")),
        withArgument(handler, &HostCallbackHandler::onHarmonyReceiveMessage));
    HostChannel::setMessageHandler(channelName(QStringLiteral("onHarmonyWidgetClickAction")),
        withArgument(handler, &HostCallbackHandler::onHarmonyWidgetClickAction));
    HostChannel::setMessageHandler(channelName(QStringLiteral("refreshTodoStream")),
        [handler](const QVariant &) -> std::optional<QVariant> {
            try {
                handler->refreshTodoStream();
                return QVariant(QVariantList {});
            } catch (const std::exception &e) {
                return errorReply(QStringLiteral("error"), QString::fromUtf8(e.what()), QVariant());
            }
        });
}

} // namespace tarnwick
