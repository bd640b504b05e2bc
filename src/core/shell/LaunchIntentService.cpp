/*
 * Carries launch intents from their senders to one handler, and converts them to and from JSON.
 * Without a handler, emitIntent queues them; registerHandler then drains the queue through
 * safeDispatch, which later intents reach directly. takeBuffered empties the same queue for a
 * caller that wants to pass the intents on itself.
 */
#include "core/shell/LaunchIntentService.h"

#include "core/base/LogUtil.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tarnwick {

QString LaunchIntent::textOf(const QJsonValue &v)
{
    if (v.isString()) {
        return v.toString();
    }
    if (v.isDouble()) {
        const double d = v.toDouble();
        // A number that survives the round trip through qint64 is printed as an integer: 12.0
        // gives "12", while 1.5 is cut to 1, differs, and stays "1.5".
        return d == static_cast<double>(static_cast<qint64>(d)) ? QString::number(static_cast<qint64>(d))
                                                                : QString::number(d);
    }
    if (v.isBool()) {
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (v.isObject()) {
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    if (v.isArray()) {
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    }
    return QString();
}

QJsonObject LaunchIntent::toJson() const
{
    return QJsonObject { { QStringLiteral("source"),
                             source == LaunchIntentSource::push ? QStringLiteral("push")
                                                                : QStringLiteral("widget") },
        { QStringLiteral("payload"), payload } };
}

std::optional<LaunchIntent> LaunchIntent::fromJson(const QJsonValue &value)
{
    // toObject gives an empty object for any other kind of value, so the check below also refuses
    // those.
    const QJsonObject object = value.toObject();
    const QString source = object.value(QStringLiteral("source")).toString();
    const QJsonValue payload = object.value(QStringLiteral("payload"));
    if ((source != QLatin1String("widget") && source != QLatin1String("push")) || !payload.isObject()) {
        return std::nullopt;
    }
    return LaunchIntent { source == QLatin1String("push") ? LaunchIntentSource::push
                                                          : LaunchIntentSource::widget,
        payload.toObject() };
}

LaunchIntentService &LaunchIntentService::instance()
{
    return globalProviderContainer().read(launchIntentServiceProvider);
}

void LaunchIntentService::emitIntent(const LaunchIntent &intent)
{
    if (!m_handler) {
        // A full queue gives up its oldest intent: with 32 waiting, the 33rd pushes out the first.
        if (m_queue.size() >= kMaxBuffered) {
            m_queue.pop_front();
        }
        m_queue.push_back(intent);
        return;
    }
    safeDispatch(intent);
}

std::vector<LaunchIntent> LaunchIntentService::takeBuffered()
{
    std::vector<LaunchIntent> taken(m_queue.begin(), m_queue.end());
    m_queue.clear();
    return taken;
}

void LaunchIntentService::registerHandler(Handler handler)
{
    m_handler = std::move(handler);
    // An empty handler leaves the queue untouched. The handler is tested on each round because a
    // dispatched intent may itself change the registration.
    while (m_handler && !m_queue.empty()) {
        // Copied and removed before the dispatch, so a handler that registers again during the
        // call does not replay this intent.
        const LaunchIntent next = m_queue.front();
        m_queue.pop_front();
        safeDispatch(next);
    }
}

void LaunchIntentService::safeDispatch(const LaunchIntent &intent)
{
    if (!m_handler) {
        return;
    }
    // The sender and the replay go on whatever the handler did; the failure is logged.
    try {
        m_handler(intent);
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("处理启动意图失败: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        LogUtil::e(QStringLiteral("处理启动意图失败: 未知错误"));
    }
}

} // namespace tarnwick
