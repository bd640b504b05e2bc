#pragma once

#include <QJsonValue>
#include <QString>

namespace tarnwick {

// Reading values out of server data and stored payloads, where a number may come as an integer,
// as another number or as text.
class SyncJson
{
public:
    // A whole number, tolerantly: an integer unchanged, another number cut to its integer part
    // (0 outside the 64-bit range), a decimal text parsed (surrounding blanks allowed), and
    // `fallback` for anything else: no value, null, a boolean, an array, an object, text that
    // is no integer.
    static qint64 asInt(const QJsonValue &value, qint64 fallback = 0);
    // The same for a text alone.
    static qint64 asInt(const QString &text, qint64 fallback = 0);
};

} // namespace tarnwick
