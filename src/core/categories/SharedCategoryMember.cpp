/*
 * Turns one member object of a server reply into a SharedCategoryMember and derives its role. The
 * id, the texts and the owner flag go through strict readers, which throw on a value of another
 * kind; the two permission flags go through the lenient reader, which falls back instead. The
 * flags then settle the role in order of rank.
 */
#include "core/categories/SharedCategoryMember.h"

#include <QJsonValue>

#include <cmath>
#include <stdexcept>

namespace tarnwick {

namespace {
[[noreturn]] void wrongKind(const char *key)
{
    throw std::runtime_error(std::string("SharedCategoryMember: \"") + key + "\" has the wrong type");
}

qint64 integerOr(const QJsonObject &json, const char *key, qint64 fallback)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return fallback;
    }
    const double number = value.toDouble();
    if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > 9.007199254740992e15) {
        wrongKind(key);
    }
    return value.toInteger();
}

QString textOr(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return QString();
    }
    if (!value.isString()) {
        wrongKind(key);
    }
    return value.toString();
}

bool boolOr(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return false;
    }
    if (!value.isBool()) {
        wrongKind(key);
    }
    return value.toBool();
}
} // namespace

bool sharedCategoryLenientBool(const QJsonValue &value, bool fallback)
{
    if (value.isBool()) {
        return value.toBool();
    }
    if (value.isDouble()) {
        return value.toDouble() != 0;
    }
    if (value.isString()) {
        // Lower-casing lets "TRUE" match; a text such as "yes" matches neither pair and ends at
        // the fallback.
        const QString text = value.toString().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1")) {
            return true;
        }
        if (text == QLatin1String("false") || text == QLatin1String("0")) {
            return false;
        }
    }
    return fallback;
}

// A strict field of the wrong kind throws out of the whole call, so the caller never gets a
// half-filled member.
SharedCategoryMember SharedCategoryMember::fromJson(const QJsonObject &json)
{
    return SharedCategoryMember {
        .userId = integerOr(json, "userId", -1),
        .username = textOr(json, "username"),
        .avatar = textOr(json, "avatar"),
        .isOwner = boolOr(json, "isOwner"),
        .isAdmin = sharedCategoryLenientBool(json.value(QLatin1String("isAdmin"))),
        .canWrite = sharedCategoryLenientBool(json.value(QLatin1String("canWrite")), true),
    };
}

// canWrite counts only when both other flags are false: an owner sent with canWrite false is still
// owner.
SharedCategoryMemberRole SharedCategoryMember::role() const
{
    if (isOwner) {
        return SharedCategoryMemberRole::owner;
    }
    if (isAdmin) {
        return SharedCategoryMemberRole::admin;
    }
    return canWrite ? SharedCategoryMemberRole::editor : SharedCategoryMemberRole::viewer;
}

} // namespace tarnwick
