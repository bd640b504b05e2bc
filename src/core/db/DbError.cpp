/*
 * Stores the message twice, as UTF-8 for what() and as QString.
 */
#include "core/db/DbError.h"

namespace tarnwick {

DbError::DbError(int code, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_code(code)
    , m_message(message)
{
}

} // namespace tarnwick
