/*
 * Holds the message twice, as UTF-8 for what() and as QString for message(), beside the optional
 * code.
 */
#include "core/sync/CategorySharingException.h"

namespace tarnwick {

// The base class is initialised first, so it reads `message` before the move empties it.
CategorySharingException::CategorySharingException(QString message, std::optional<int> code)
    : std::runtime_error(message.toStdString())
    , m_code(code)
    , m_message(std::move(message))
{
}

QString CategorySharingException::toString() const
{
    return QStringLiteral("CategorySharingException(code=")
        + (m_code ? QString::number(*m_code) : QStringLiteral("null")) + QStringLiteral(", message=")
        + m_message + QLatin1Char(')');
}

} // namespace tarnwick
