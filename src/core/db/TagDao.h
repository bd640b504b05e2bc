#pragma once

#include "core/db/LiveQuery.h"
#include "core/model/Tag.h"
#include "core/model/TagQueryDTO.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tarnwick {

// The data-access object of table Tag.
class TagDao
{
public:
    static TagDao &instance();

    // 0 when the text id or the title exists already (titles are unique across accounts).
    QCoro::Task<qint64> insert(Tag tag, bool notify);
    QCoro::Task<int> update(Tag tag, bool notify);
    QCoro::Task<int> deleteFromIndexId(QString tagIndexId);
    QCoro::Task<std::optional<Tag>> getTagWithTagIndexId(QString tagIndexId);
    // The row holding exactly this title, of any account and in any sync state.
    QCoro::Task<std::optional<Tag>> getTagWithTitle(QString title);
    QCoro::Task<int> deleteAll();
    QCoro::Task<int> updateUserId(qint64 userId);
    QCoro::Task<qint64> queryMaxTrend();
    void refreshStream();

    QCoro::Task<QList<Tag>> getTagList(TagQueryDTO query);
    std::unique_ptr<LiveQuery<QList<Tag>>> watchTagList(TagQueryDTO query);
    QCoro::Task<QList<Tag>> getTagListWithTagIndexId(QString tagIndexId);
    // Live tags of every account whose title contains the text (LIKE: "%" and "_" are
    // wildcards, Latin letters match in either case).
    QCoro::Task<QList<Tag>> queryTagListWithSearchText(QString searchText);
    // Live tags of every account whose title is one of the titles, exactly.
    QCoro::Task<QList<Tag>> queryTagListWithSearchTextList(QStringList titles);
    QCoro::Task<int> remove(Tag tag, bool refreshStream = true);

    static std::pair<QString, QList<FieldValue>> listStatement(const TagQueryDTO &query);

private:
    TagDao() = default;
};

} // namespace tarnwick
