#pragma once

#include "core/model/ReplyRecord.h"

namespace tarnwick {

// The data of "/console/launchDialog": the start-up announcement. `type` says what confirming does
// with `param1` (0 external address, 1 in-app web page, 2 store page, 3 in-app page). The texts
// may be missing from a reply.
// clang-format off
#define TARNWICK_LAUNCH_DIALOG_ENTITY_FIELDS(F)      \
    F(qint64,                 id,     0)             \
    F(qint64,                 type,   0)             \
    F(std::optional<QString>, title,  std::nullopt)  \
    F(std::optional<QString>, image,  std::nullopt)  \
    F(std::optional<QString>, param1, std::nullopt)  \
    F(std::optional<QString>, param2, std::nullopt)  \
    F(std::optional<QString>, param3, std::nullopt)  \
    F(std::optional<QString>, param4, std::nullopt)
// clang-format on

struct LaunchDialogEntity
{
    TARNWICK_LAUNCH_DIALOG_ENTITY_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(LaunchDialogEntity, TARNWICK_LAUNCH_DIALOG_ENTITY_FIELDS)
};

} // namespace tarnwick
