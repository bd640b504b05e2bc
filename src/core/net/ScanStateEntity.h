#pragma once

#include "core/model/ReplyRecord.h"

namespace tarnwick {

// The data of "/account/getScanState": 0 not scanned, 1 scanned and waiting for confirmation,
// 2 confirmed, 3 expired.
// clang-format off
#define TARNWICK_SCAN_STATE_ENTITY_FIELDS(F)  \
    F(qint64,  resultTempTokenState, 0)       \
    F(QString, resultAvatar,         {})      \
    F(qint64,  resultUserId,         0)
// clang-format on

struct ScanStateEntity
{
    TARNWICK_SCAN_STATE_ENTITY_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(ScanStateEntity, TARNWICK_SCAN_STATE_ENTITY_FIELDS)
};

} // namespace tarnwick
