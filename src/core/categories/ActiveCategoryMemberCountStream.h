#pragma once

#include "core/base/ProviderContainer.h"
#include "core/categories/StreamState.h"

#include <QHash>

namespace tarnwick {

// Active members (state 1) per shared root id, read again after every change of the member
// table. Roots without active members have no entry.
using ActiveCategoryMemberCountStream = LiveQueryStream<QHash<QString, qint64>>;

std::unique_ptr<ActiveCategoryMemberCountStream> makeActiveCategoryMemberCountStream();

inline const Provider<ActiveCategoryMemberCountStream> activeCategoryMemberCountByRootIdProvider {
    [](ProviderContainer &) { return makeActiveCategoryMemberCountStream(); }
};

} // namespace tarnwick
