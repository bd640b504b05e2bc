/*
 * Builds an error's text form; an empty message leaves nothing after "message = ".
 */
#include "core/net/ErrorEntity.h"

namespace tarnwick {

QString ErrorEntity::toString() const
{
    return QStringLiteral("code = ") + QString::number(code) + QStringLiteral(", message = ") + message;
}

} // namespace tarnwick
