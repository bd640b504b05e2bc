/*
 * Expands the reply-record definition macro for the whole statistics reply.
 */
#include "core/net/StatisticsDataEntity.h"

namespace tarnwick {

TARNWICK_REPLY_RECORD_DEFINE(StatisticsDataEntity)

} // namespace tarnwick
