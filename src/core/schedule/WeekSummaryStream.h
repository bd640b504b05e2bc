#pragma once

#include "core/account/UserInfo.h"
#include "core/categories/StreamState.h"
#include "core/model/Summary.h"

#include <QDateTime>

namespace tarnwick {

// The live summary of one week (none when the week has none) for the signed-in user: it
// starts over when the user signs in or out. Views that show a week hold one of their own.
class WeekSummaryStream : public LiveQueryStream<std::optional<Summary>>
{
public:
    WeekSummaryStream(const QDateTime &weekStart, UserInfoNotifier &user);
};

} // namespace tarnwick
