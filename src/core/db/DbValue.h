#pragma once

#include <QString>

#include <variant>

namespace tarnwick {

// One value of a row or of a bound parameter: no value, a 64-bit integer, a real or a text.
using DbValue = std::variant<std::monostate, qint64, double, QString>;

inline bool isNull(const DbValue &value)
{
    return std::holds_alternative<std::monostate>(value);
}

} // namespace tarnwick
