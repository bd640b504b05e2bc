#pragma once

#include "core/db/LiveQuery.h"
#include "core/model/Tag.h"
#include "core/model/TagQueryDTO.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <memory>
#include <optional>

namespace tarnwick {

// Stamps and writes tag rows through TagDao. A title exists at most once in the table, whatever
// the state of the row that holds it.
class TagRepository
{
public:
    static TagRepository &instance();

    // Stores a new tag: a new id (a given one is replaced), the given colour or a random one,
    // the signed-in user, an order key after every tag, `syncTime` now, the rest as given.
    // A title held by a deleted tag is never silently lost: the user's own deletion not yet
    // uploaded is brought back (live again, with the given colour when one is given); any other
    // deleted holder (deletion confirmed, a guest's or another account's) gives the title up and
    // the new tag is stored. The holder is judged and written as it stands when the tag is
    // stored, in one transaction. Yields the stored tag; none when a live tag holds the title.
    QCoro::Task<std::optional<Tag>> insert(Tag tag, bool notify);
    // The edit of a copy read before, over the row as stored when it is written, in one
    // transaction (EditStamp::writeOver): `syncState` 0 stays 0 and a deletion stays a deletion,
    // anything else becomes 1; `syncTime` now, `version` + 1; notifies. 1 when the tag stands
    // after it; 0 when it was gone or stays deleted (EditStamp::stands).
    QCoro::Task<int> update(Tag tag);
    // The stored row decides: a tag the server cannot have (see SyncLocalRemoval) is removed
    // with its queued mutation; any other is marked deleted (-1, `syncTime` now,
    // `version` + 1). Notifies. The rows changed.
    QCoro::Task<int> remove(Tag tag);

    // The filter's tags, at once and after every tag change, in table order.
    std::unique_ptr<LiveQuery<QList<Tag>>> watchTagList(TagQueryDTO query);
    // Live tags (state above -1) of any user whose title contains `text` ("" matches all).
    QCoro::Task<QList<Tag>> queryTagListWithSearchText(QString text);
    // Live tags of any user whose title is one of `titles` (none for no titles).
    QCoro::Task<QList<Tag>> queryTagListWithSearchTextList(QStringList titles);
    void refreshStream();

private:
    TagRepository() = default;
};

} // namespace tarnwick
