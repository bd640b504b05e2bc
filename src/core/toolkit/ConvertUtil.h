#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <utility>

namespace tarnwick {

class ConvertUtil
{
public:
    // The entries of `map` (any map with text keys: QVariantMap, QHash<QString, T>, QJsonObject…)
    // as a new list ordered by key, comparing UTF-16 code units from the start (a prefix first).
    // The request signer depends on exactly this order; `map` is left unchanged.
    template <typename Map> static auto sortMap(const Map &map)
    {
        using Value = std::decay_t<decltype(map.begin().value())>;
        QList<std::pair<QString, Value>> entries;
        entries.reserve(map.size());
        for (auto it = map.begin(); it != map.end(); ++it) {
            entries.append({ it.key(), it.value() });
        }
        std::sort(entries.begin(), entries.end(),
            [](const auto &a, const auto &b) { return lessByCodeUnits(a.first, b.first); });
        return entries;
    }

    static bool lessByCodeUnits(const QString &a, const QString &b)
    {
        return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
    }
};

} // namespace tarnwick
