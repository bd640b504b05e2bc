/*
 * Tells Quill delta documents from plain text and extracts their text. Parsing and checking come
 * first; content that fails either is not an error but is treated as ordinary text.
 */
#include "core/toolkit/RichTextUtil.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tarnwick {

namespace {
bool isInsertOperation(const QJsonValue &value)
{
    if (!value.isObject()) {
        return false;
    }
    const QJsonObject operation = value.toObject();
    const auto insert = operation.constFind(QLatin1String("insert"));
    if (insert == operation.constEnd()) {
        return false; // "retain" and "delete" describe changes, not documents
    }
    // An insert is either text or an embed, and an embed must be an object with at least one key.
    if (!insert->isString() && !(insert->isObject() && !insert->toObject().isEmpty())) {
        return false;
    }
    const QJsonValue attributes = operation.value(QLatin1String("attributes"));
    return attributes.isUndefined() || attributes.isNull() || attributes.isObject();
}
} // namespace

std::optional<QJsonArray> RichTextUtil::readDeltaDocument(const QString &content)
{
    if (content.isEmpty()) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isArray()) {
        return std::nullopt;
    }
    QJsonArray operations = json.array();
    // An empty array is no document, so a note consisting of "[]" keeps its text.
    if (operations.isEmpty()) {
        return std::nullopt;
    }
    for (const QJsonValue &operation : std::as_const(operations)) {
        // One unfit operation rejects the whole array: "[1, 2]" is valid JSON but stays plain
        // text.
        if (!isInsertOperation(operation)) {
            return std::nullopt;
        }
    }
    return operations;
}

QString RichTextUtil::plainTextOfDelta(const QJsonArray &operations)
{
    QString text;
    for (const QJsonValue &operation : operations) {
        const QJsonValue insert = operation.toObject().value(QLatin1String("insert"));
        if (insert.isString()) {
            text += insert.toString();
        } else {
            // Each embed becomes one character, whatever it holds, so it still takes up a place in
            // the text.
            text += QChar(kEmbedCharacter);
        }
    }
    if (!text.endsWith(QLatin1Char('\n'))) {
        text += QLatin1Char('\n');
    }
    return text;
}

QString RichTextUtil::getPlainTextFromQuillContent(const QString &content)
{
    if (content.isEmpty()) {
        return QString();
    }
    if (const std::optional<QJsonArray> operations = readDeltaDocument(content)) {
        // Trimming removes the newline that plainTextOfDelta ensures at the end, along with other
        // outer whitespace.
        return plainTextOfDelta(*operations).trimmed();
    }
    return content.trimmed();
}

} // namespace tarnwick
