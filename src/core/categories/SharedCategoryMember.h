#pragma once

#include "core/categories/SharedCategoryMemberRole.h"

#include <QJsonObject>
#include <QString>

namespace tarnwick {

// One member of a shared category as the server lists it. Immutable; made only from JSON.
struct SharedCategoryMember
{
    qint64 userId = -1;
    QString username;
    QString avatar;
    bool isOwner = false;
    bool isAdmin = false;
    bool canWrite = true;

    // The reply object of one member. "userId" (integer), "username", "avatar" (text) and
    // "isOwner" (boolean) may be absent or null, but a value of another kind fails with
    // std::runtime_error. "isAdmin" and "canWrite" are read leniently (any kind; see
    // sharedCategoryLenientBool): "isAdmin" false and "canWrite" true when absent. The flag only
    // picks the role shown on the member page; what a member may write is decided by the
    // membership rows the download keeps (CategoryMember), never by this reply.
    static SharedCategoryMember fromJson(const QJsonObject &json);

    // owner, else admin, else editor when it may write, else viewer.
    SharedCategoryMemberRole role() const;

    bool operator==(const SharedCategoryMember &) const = default;
};

// A lenient boolean: absent or null gives `fallback`; a boolean is itself; a number is true
// unless 0; a text, in lower case, "true"/"1" is true and "false"/"0" false; anything else
// gives `fallback`.
bool sharedCategoryLenientBool(const QJsonValue &value, bool fallback = false);

} // namespace tarnwick
