#pragma once

#include <QString>

namespace tarnwick {

// What the user reads of a failure's description. Descriptions kept for the log start with the
// kind of the failure ("Exception: " and the server's message); the window shows the message
// alone, and a plain sentence where the server gave none.
class ErrorText
{
public:
    static QString forUser(const QString &description, const QString &whenEmpty = QStringLiteral("请稍后重试"));
};

} // namespace tarnwick
