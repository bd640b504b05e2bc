#pragma once

#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/StreamState.h"
#include "core/model/CategoryEntity.h"

#include <QPointer>

namespace tarnwick {

// The record of the category the task list shows, following the selection and every change of
// the row. The inbox, and a selected id without a row, show as the inbox record; a row marked
// deleted but still stored is shown as it is.
class CurrentCategoryStream : public StreamState<CategoryEntity>
{
public:
    explicit CurrentCategoryStream(CurrentCategoryIndexIdNotifier &selected);

    // The stand-in record of the inbox, which is never a row: title "收集箱", empty ids, the
    // record defaults everywhere else.
    static CategoryEntity inboxRecord();

private:
    void restart();

    QPointer<CurrentCategoryIndexIdNotifier> m_selected;
    QString m_id;
    std::unique_ptr<LiveQuery<std::optional<CategoryEntity>>> m_query;
};

} // namespace tarnwick
