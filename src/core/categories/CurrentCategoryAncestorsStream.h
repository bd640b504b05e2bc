#pragma once

#include "core/categories/CurrentCategoryStream.h"

#include <QCoroTask>
#include <QPointer>

namespace tarnwick {

// The chain from the root down to the selected category, both included, for every record the
// selected-category stream yields ([inbox record] for the inbox).
class CurrentCategoryAncestorsStream : public StreamState<QList<CategoryEntity>>
{
public:
    explicit CurrentCategoryAncestorsStream(CurrentCategoryStream &current);

    // The category, then its parent, and so on up to the root (rows in any sync state), returned
    // root first. A missing parent ends the chain; so does a parent met twice, which only a
    // loop of stored parent links can cause. Empty for none.
    static QCoro::Task<QList<CategoryEntity>> getAncestors(std::optional<CategoryEntity> category);

private:
    void follow();
    QCoro::Task<void> load(CategoryEntity category, quint64 generation);

    QPointer<CurrentCategoryStream> m_current;
    quint64 m_generation = 0;
};

} // namespace tarnwick
