#pragma once

#include <QString>

#include <stdexcept>

namespace tarnwick {

// A repeat rule's weekday or month-day list that is not a JSON array. The operation that met it
// fails; nothing is written.
class RepeatRuleFormatError : public std::runtime_error
{
public:
    RepeatRuleFormatError(const QString &field, const QString &text)
        : std::runtime_error(QStringLiteral("%1 is not a JSON array: %2").arg(field, text).toStdString())
    {
    }
};

} // namespace tarnwick
