#pragma once

#include <QStringList>

namespace tarnwick {

// The outcome of one manual reorder: whether it was written, and the ids whose `trend` it wrote
// (the moved row first, then the rows pushed out of its way, each once).
struct ReorderResult
{
    bool accepted = false;
    QStringList changedIds;

    bool operator==(const ReorderResult &) const = default;

    static ReorderResult refused() { return {}; }
};

} // namespace tarnwick
