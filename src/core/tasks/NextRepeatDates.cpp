/*
 * Writes a repeating task's upcoming dates as the stored compact JSON text and reads back how many
 * a stored text holds.
 */
#include "core/tasks/NextRepeatDates.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tarnwick {

QString NextRepeatDates::formatDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString NextRepeatDates::toJsonText(const QStringList &dates)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(dates)).toJson(QJsonDocument::Compact));
}

std::optional<int> NextRepeatDates::count(const QString &text)
{
    // A text never filled in counts as zero dates, while a broken one gives no count at all, so
    // callers can tell them apart.
    if (text.isEmpty()) {
        return 0;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        return std::nullopt;
    }
    return static_cast<int>(doc.array().size());
}

} // namespace tarnwick
