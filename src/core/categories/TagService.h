#pragma once

#include "core/db/LiveQuery.h"
#include "core/model/Tag.h"
#include "core/model/TagQueryDTO.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <memory>
#include <optional>

namespace tarnwick {

// The write rules of tags: every edit queues a "tag" upload intent and asks for an upload run;
// deleting a tag also deletes its links.
class TagService
{
public:
    static TagService &instance();

    // Stores the tag (see TagRepository::insert) with notification, queues it and asks for an
    // upload. Yields the stored tag; none when a live tag already holds the title.
    QCoro::Task<std::optional<Tag>> insert(Tag tag);
    // Stores each tag in order without notification, intents or upload request. Always 0.
    QCoro::Task<int> insertList(QList<Tag> tags);
    // The rows changed; a title held by another row fails with the store's uniqueness error. A
    // tag deleted meanwhile stays deleted, and the user is told so (DeletedRecordNotice).
    QCoro::Task<int> update(Tag tag);
    // Removes or marks the tag deleted (as TagRepository::remove does) with the signed-in user's
    // live links to it (as TodoTagRepository::remove does), in one transaction, so that an upload
    // run never finds a link naming a tag that has left; notifies the tag and link streams, queues
    // the tag and asks for an upload. 1 when the tag was here, else 0.
    QCoro::Task<int> remove(Tag tag);

    std::unique_ptr<LiveQuery<QList<Tag>>> watchTagList(TagQueryDTO query);
    QCoro::Task<QList<Tag>> queryTagListWithSearchText(QString text);
    QCoro::Task<QList<Tag>> queryTagListWithSearchTextList(QStringList titles);
    void refreshStream();

private:
    TagService() = default;
};

} // namespace tarnwick
