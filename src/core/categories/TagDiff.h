#pragma once

#include "core/model/Tag.h"

#include <QList>

namespace tarnwick {

// The difference between a task's old and new tag sets, by `tagIndexId` only; each side keeps
// the order of its own list.
struct TagDiff
{
    QList<Tag> removed; // old tags no new tag matches
    QList<Tag> added; // new tags no old tag matches

    bool isEmpty() const { return removed.isEmpty() && added.isEmpty(); }

    static TagDiff between(const QList<Tag> &oldTags, const QList<Tag> &newTags);
};

} // namespace tarnwick
