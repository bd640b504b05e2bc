#pragma once

#include "core/model/Record.h"

namespace tarnwick {

// One account's membership of a shared root category: one row of table `CategoryMember`, one per
// (`categoryId`, `userId`); here `userId` names the member. Never changed locally, so there is no
// copy operation.
//
// Fields in declaration order (map keys and column names): kind, name, default.
#define TARNWICK_CATEGORY_MEMBER_FIELDS(F)          \
    F(RecordId, id,                   std::nullopt)  \
    F(QString,  categoryId,           {})            \
    F(qint64,   userId,               -1)            \
    F(qint64,   state,                0)             \
    F(qint64,   isAdmin,              0)             \
    F(qint64,   canInvite,            0)             \
    F(qint64,   canWrite,             0)             \
    F(qint64,   syncTime,             0)             \
    F(qint64,   serverRev,            0)             \
    F(qint64,   lastModifiedBy,       0)             \
    F(QString,  lastModifiedDeviceId, {})

struct CategoryMember
{
    TARNWICK_CATEGORY_MEMBER_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_RECORD(CategoryMember, TARNWICK_CATEGORY_MEMBER_FIELDS)
    TARNWICK_RECORD_MAP_FORM(CategoryMember)

    // `state` 1; any other state (3: removed by the category's creator) is not an active member.
    bool isActive() const { return state == 1; }
    // What the membership alone allows: an active member with `canWrite` 1 may change the
    // category's items.
    bool mayWrite() const { return isActive() && canWrite == 1; }
};

} // namespace tarnwick
