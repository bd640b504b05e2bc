#pragma once

#include <QByteArray>
#include <QString>

namespace tarnwick {

// The HTTP methods of the API. Only GET and POST are used by the application.
enum class ApiMethod { GET, POST, DELETE, PUT };

// "ApiMethod.GET" and so on.
QString apiMethodToString(ApiMethod method);
// The verb sent on the wire: "GET", "POST", "DELETE", "PUT".
QByteArray apiMethodVerb(ApiMethod method);

} // namespace tarnwick
