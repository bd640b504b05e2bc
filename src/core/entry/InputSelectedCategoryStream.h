#pragma once

#include "core/categories/StreamState.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/model/CategoryEntity.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace tarnwick {

// The category record the pending entry names, following its category id and every change of
// the category table; none when no category has that id. Only a change of the id restarts the
// query, so typing a title does not re-read the category.
class InputSelectedCategoryStream : public StreamState<std::optional<CategoryEntity>>
{
public:
    explicit InputSelectedCategoryStream(InputtingCoreDataNotifier &entry);

private:
    void restart();

    QPointer<InputtingCoreDataNotifier> m_entry;
    QString m_id;
    std::unique_ptr<LiveQuery<std::optional<CategoryEntity>>> m_query;
};

// The category of the pending entry.
inline const Provider<InputSelectedCategoryStream> inputSelectedCategoryStreamProvider {
    [](ProviderContainer &c) {
        return std::make_unique<InputSelectedCategoryStream>(c.read(inputtingCoreDataProvider));
    }
};

} // namespace tarnwick
