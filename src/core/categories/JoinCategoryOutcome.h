#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tarnwick {

// What joining a shared category by invite code gave: the joined root's id.
struct JoinCategoryResult
{
    QString categoryId;

    // The server's reply: "categoryId" text (empty when absent); "ownerId" must be an integer
    // when present and is not kept. A value of another kind fails with std::runtime_error.
    static JoinCategoryResult fromJson(const QJsonObject &json);
    bool operator==(const JoinCategoryResult &) const = default;
};

// The outcome of joining: a result on success, a message to show on failure.
struct JoinCategoryOutcome
{
    std::optional<JoinCategoryResult> result;
    std::optional<QString> message;

    static JoinCategoryOutcome success(JoinCategoryResult result)
    {
        return { std::move(result), std::nullopt };
    }
    static JoinCategoryOutcome failure(QString message) { return { std::nullopt, std::move(message) }; }
    bool isSuccess() const { return result.has_value(); }
    bool operator==(const JoinCategoryOutcome &) const = default;
};

} // namespace tarnwick
