/*
 * Checks the kinds of both fields of a join reply before building the result, so a bad reply
 * throws instead of being half read.
 */
#include "core/categories/JoinCategoryOutcome.h"

#include <QJsonValue>

#include <cmath>
#include <stdexcept>

namespace tarnwick {

JoinCategoryResult JoinCategoryResult::fromJson(const QJsonObject &json)
{
    const QJsonValue owner = json.value(QLatin1String("ownerId"));
    // A number passes when truncation leaves it unchanged: 7.0 does, 7.5 throws.
    if (!owner.isUndefined() && !owner.isNull()
        && (!owner.isDouble() || std::trunc(owner.toDouble()) != owner.toDouble())) {
        throw std::runtime_error("JoinCategoryResult: \"ownerId\" is not an integer");
    }
    const QJsonValue id = json.value(QLatin1String("categoryId"));
    if (!id.isUndefined() && !id.isNull() && !id.isString()) {
        throw std::runtime_error("JoinCategoryResult: \"categoryId\" is not text");
    }
    return JoinCategoryResult { id.toString() };
}

} // namespace tarnwick
