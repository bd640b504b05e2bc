/*
 * Reduces each tag list to a set of ids and keeps, in list order, the tags whose id the other set
 * lacks.
 */
#include "core/categories/TagDiff.h"

#include <QSet>

namespace tarnwick {

namespace {
QSet<QString> idsOf(const QList<Tag> &tags)
{
    QSet<QString> ids;
    for (const Tag &tag : tags) {
        ids.insert(tag.tagIndexId);
    }
    return ids;
}
} // namespace

TagDiff TagDiff::between(const QList<Tag> &oldTags, const QList<Tag> &newTags)
{
    const QSet<QString> oldIds = idsOf(oldTags);
    const QSet<QString> newIds = idsOf(newTags);
    TagDiff diff;
    // Old ids a, b against new ids b, c give removed a and added c; b lands in neither list, even
    // when its title or colour differs.
    for (const Tag &tag : oldTags) {
        if (!newIds.contains(tag.tagIndexId)) {
            diff.removed.append(tag);
        }
    }
    for (const Tag &tag : newTags) {
        if (!oldIds.contains(tag.tagIndexId)) {
            diff.added.append(tag);
        }
    }
    return diff;
}

} // namespace tarnwick
