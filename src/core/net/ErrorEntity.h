#pragma once

#include <QString>

namespace tarnwick {

// A failure of an API call: made by the client when no usable envelope arrived, or handed to a
// form request's error callback when the server refused. Codes the client makes:
//   404  no network connection (never an HTTP 404), empty message
//   -1   transport failure (every HTTP status outside 200-299 included), no server configured,
//        an unreadable reply or a cancelled request; the message says which
//   201-299  an unexpected success status, with its status text ("error" when there is none)
struct ErrorEntity
{
    int code = -1;
    QString message;

    // The offline failure: code 404 and no message.
    static ErrorEntity networkUnavailable() { return { 404, QString() }; }
    // "code = <code>, message = <message>".
    QString toString() const;
    bool operator==(const ErrorEntity &) const = default;
};

} // namespace tarnwick
