/*
 * Turns API methods into text, building the readable form on the wire verb so that the two cannot
 * drift apart.
 */
#include "core/net/ApiMethod.h"

namespace tarnwick {

QString apiMethodToString(ApiMethod method)
{
    return QStringLiteral("ApiMethod.") + QString::fromLatin1(apiMethodVerb(method));
}

QByteArray apiMethodVerb(ApiMethod method)
{
    switch (method) {
    case ApiMethod::GET:
        return QByteArrayLiteral("GET");
    case ApiMethod::POST:
        return QByteArrayLiteral("POST");
    case ApiMethod::DELETE:
        return QByteArrayLiteral("DELETE");
    case ApiMethod::PUT:
        return QByteArrayLiteral("PUT");
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return QByteArrayLiteral("GET");
}

} // namespace tarnwick
