#include "core/categories/CoreDataTemplateService.h"

#include "core/categories/CoreDataTemplateRepository.h"
#include "core/db/CoreDataTemplateDao.h"
#include "core/net/LoginCheckUtil.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"
#include "core/tasks/CoreDataService.h"
#include "core/toolkit/RichTextUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QVariant>

#include <array>
#include <stdexcept>
#include <variant>

namespace tarnwick {

namespace {
// Saved as the title itself when the given one is blank, so it also becomes the title of items
// made from the template.
const QString kUntitled = QStringLiteral("未命名模板");
const QString kTemplate = QStringLiteral("template");

// The saved fields of an item, in the order a snapshot is written, with the value an item made
// from a snapshot gets when the field is missing or unreadable.
struct SnapshotField
{
    const char *key;
    // The alternative held here decides how the field is read and which of the two defaults below
    // applies.
    std::variant<qint64 Todo::*, QString Todo::*> member;
    qint64 numberDefault = 0;
    const char *textDefault = "";
};
// The keys are the stored format: after renaming one, templates saved earlier would give that
// field its default. The size must match the number of rows, since a larger one would leave
// trailing entries with a null key.
const std::array<SnapshotField, 39> kSnapshotFields { {
    { "importantLevel", &Todo::importantLevel },
    { "title", &Todo::title },
    { "content", &Todo::content },
    { "subImages", &Todo::subImages, 0, "[]" },
    { "todoNoticeList", &Todo::todoNoticeList, 0, "[]" },
    { "dateYear", &Todo::dateYear },
    { "dateMonth", &Todo::dateMonth },
    { "dateDay", &Todo::dateDay },
    { "timeHour", &Todo::timeHour, -1 },
    { "timeMinute", &Todo::timeMinute, -1 },
    { "dateYear2", &Todo::dateYear2 },
    { "dateMonth2", &Todo::dateMonth2 },
    { "dateDay2", &Todo::dateDay2 },
    { "timeHour2", &Todo::timeHour2, -1 },
    { "timeMinute2", &Todo::timeMinute2, -1 },
    { "repeatMode", &Todo::repeatMode },
    { "lunarMode", &Todo::lunarMode },
    { "endMode", &Todo::endMode },
    { "endCount", &Todo::endCount, 2 },
    { "number", &Todo::number, 1 },
    { "endDateYear", &Todo::endDateYear },
    { "endDateMonth", &Todo::endDateMonth },
    { "endDateDay", &Todo::endDateDay },
    { "festivalMode", &Todo::festivalMode },
    { "workMode", &Todo::workMode },
    { "selectedWeeks", &Todo::selectedWeeks, 0, "[]" },
    { "selectedMonths", &Todo::selectedMonths, 0, "[]" },
    { "selectedYearsMonth", &Todo::selectedYearsMonth },
    { "selectedYearsDay", &Todo::selectedYearsDay },
    { "selectedYearsMonthLunar", &Todo::selectedYearsMonthLunar },
    { "selectedYearsDayLunar", &Todo::selectedYearsDayLunar },
    { "isAllDay", &Todo::isAllDay },
    { "isPeriod", &Todo::isPeriod },
    { "repeatPeriod", &Todo::repeatPeriod, 1 },
    { "isJumpWeekends", &Todo::isJumpWeekends },
    { "powerfulNotice", &Todo::powerfulNotice },
    { "timeZoneMode", &Todo::timeZoneMode },
    { "timeZone", &Todo::timeZone, 8 },
    { "top", &Todo::top },
} };

// Trims before testing, so "  Plan  " gives "Plan" and a title of spaces alone gives kUntitled.
QString titleOrUntitled(const QString &title)
{
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? kUntitled : trimmed;
}

// Undefined marks a key that is absent, as opposed to one stored as null; asInt and asString
// answer both with their fallback.
QJsonValue valueOf(const CoreDataTemplateService::Snapshot &snapshot, const QString &key)
{
    for (const auto &[k, v] : snapshot) {
        if (k == key) {
            return v;
        }
    }
    return QJsonValue(QJsonValue::Undefined);
}

// The JSON text of a single value. QJsonDocument writes only arrays and objects, so the value is
// wrapped in a one-element array and the two brackets are cut off again: 7 becomes [7], then 7.
// Quotes and escapes of a string stay in place.
QString jsonText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Callers replace empty text with an empty object or array first, because the parser reports an
// error for it. Called from a coroutine, the exception fails the returned task.
QJsonDocument parseOrThrow(const QString &text)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        throw std::runtime_error("FormatException: " + error.errorString().toStdString() + " at offset "
            + std::to_string(error.offset));
    }
    return document;
}

// The member names of a JSON object text in the order they are written (the parser keeps them
// sorted). `utf8` must be a valid JSON object.
QStringList keysInTextOrder(const QByteArray &utf8)
{
    QStringList keys;
    int depth = 0;
    bool inString = false, escaped = false, expectKey = false, capturing = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // Going byte by byte is sound in UTF-8: the bytes of a multi-byte character never equal a
        // quote, a backslash, a bracket or a comma.
        const char c = utf8.at(i);
        if (inString) {
            // The byte after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
                if (capturing) {
                    // The raw token, quotes included, is parsed as a one-element array so that the
                    // JSON parser resolves its escapes; the key then matches the one in the parsed
                    // object.
                    const QByteArray token = '[' + utf8.mid(start, i - start + 1) + ']';
                    keys.append(QJsonDocument::fromJson(token).array().first().toString());
                    capturing = false;
                }
            }
            continue;
        }
        // In {"a":{"b":1},"c":[2,3]} the first brace sets depth 1 and "a" is taken. "b" is met at
        // depth 2 and passed over, the comma back at depth 1 expects a key again, and "c" is
        // taken. The comma inside the array is at depth 2 and expects none.
        switch (c) {
        case '"':
            inString = true;
            capturing = depth == 1 && expectKey;
            // Cleared at once, so a string after the colon counts as a value and not as a key.
            expectKey = false;
            start = i;
            break;
        case '{':
        case '[':
            ++depth;
            expectKey = c == '{' && depth == 1;
            break;
        case '}':
        case ']':
            --depth;
            break;
        case ',':
            expectKey = depth == 1;
            break;
        default:
            break;
        }
    }
    return keys;
}
} // namespace

CoreDataTemplateService &CoreDataTemplateService::instance()
{
    static CoreDataTemplateService service;
    return service;
}

// --- the snapshot format ---

CoreDataTemplateService::Snapshot CoreDataTemplateService::buildSnapshot(const Todo &todo)
{
    Snapshot snapshot;
    snapshot.reserve(kSnapshotFields.size());
    for (const SnapshotField &field : kSnapshotFields) {
        // get_if gives a pointer to the stored member pointer, hence the double star below: one
        // dereferences it, the other belongs to the .* operator.
        if (const auto *number = std::get_if<qint64 Todo::*>(&field.member)) {
            snapshot.append({ QLatin1String(field.key), QJsonValue(todo.**number) });
        } else {
            snapshot.append(
                { QLatin1String(field.key), QJsonValue(todo.*std::get<QString Todo::*>(field.member)) });
        }
    }
    return snapshot;
}

// Joined by hand because a QJsonObject would sort the keys; the pairs keep the order of the list.
// An empty snapshot gives "{}".
QString CoreDataTemplateService::encodeSnapshot(const Snapshot &snapshot)
{
    QString text = QStringLiteral("{");
    for (qsizetype k = 0; k < snapshot.size(); ++k) {
        if (k > 0) {
            text += QLatin1Char(',');
        }
        text += jsonText(snapshot.at(k).first) + QLatin1Char(':') + jsonText(snapshot.at(k).second);
    }
    return text + QLatin1Char('}');
}

// Empty text, and valid JSON that is not an object, give an empty snapshot; malformed text throws.
CoreDataTemplateService::Snapshot CoreDataTemplateService::decodeSnapshot(const QString &text)
{
    const QString source = text.isEmpty() ? QStringLiteral("{}") : text;
    const QJsonDocument document = parseOrThrow(source);
    Snapshot snapshot;
    if (!document.isObject()) {
        return snapshot;
    }
    const QJsonObject object = document.object();
    // The scan reports a repeated key each time it is written. Only its first place is kept, with
    // the value the parsed object holds, so encoding again writes the key once.
    QSet<QString> seen;
    for (const QString &key : keysInTextOrder(source.toUtf8())) {
        if (!seen.contains(key)) {
            seen.insert(key);
            snapshot.append({ key, object.value(key) });
        }
    }
    return snapshot;
}

// Numbers are kept as their text, while other kinds and empty strings are dropped:
// ["home",7,null,""] gives "home" and "7".
QStringList CoreDataTemplateService::decodeStringList(const QString &text)
{
    const QJsonDocument document = parseOrThrow(text.isEmpty() ? QStringLiteral("[]") : text);
    QStringList titles;
    if (!document.isArray()) {
        return titles;
    }
    for (const QJsonValue &element : document.array()) {
        const QString title = element.isString() ? element.toString()
            : element.isDouble()                 ? jsonText(element)
                                                 : QString();
        if (!title.isEmpty()) {
            titles.append(title);
        }
    }
    return titles;
}

qint64 CoreDataTemplateService::asInt(const QJsonValue &value, qint64 fallback)
{
    if (value.isUndefined() || value.isNull()) {
        return fallback;
    }
    if (value.isDouble()) {
        // A JSON number turns into a LongLong variant only when it is held as an integer, so 5
        // gives 5 but 2.5 gives the fallback instead of being cut to 2.
        const QVariant number = value.toVariant();
        return number.typeId() == QMetaType::LongLong ? number.toLongLong() : fallback;
    }
    // Other kinds go through their text: the string "12" gives 12, whereas "12a" and the boolean
    // true do not parse and give the fallback.
    bool ok = false;
    const qint64 parsed = asString(value).toLongLong(&ok, 10);
    return ok ? parsed : fallback;
}

QString CoreDataTemplateService::asString(const QJsonValue &value, const QString &fallback)
{
    if (value.isUndefined() || value.isNull()) {
        return fallback;
    }
    if (value.isString()) {
        return value.toString();
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    // Numbers, arrays and objects become compact JSON, so a list field stored as a real array
    // [1,2] still loads as the text "[1,2]".
    return jsonText(value);
}

Todo CoreDataTemplateService::buildTodoFromSnapshot(
    const Snapshot &snapshot, qint64 type, const QString &categoryIndexId)
{
    const qint64 userId = LoginCheckUtil::getCurrentUserId();
    Todo todo { .categoryIndexId = categoryIndexId, .userId = userId, .ownerId = userId, .type = type };
    for (const SnapshotField &field : kSnapshotFields) {
        const QJsonValue value = valueOf(snapshot, QLatin1String(field.key));
        if (const auto *number = std::get_if<qint64 Todo::*>(&field.member)) {
            todo.**number = asInt(value, field.numberDefault);
        } else {
            todo.*std::get<QString Todo::*>(field.member) = asString(value, QLatin1String(field.textDefault));
        }
    }
    return todo;
}

// --- operations ---

QCoro::Task<QString> CoreDataTemplateService::saveFromTodoWithCategory(TodoWithCategory item, QString title)
{
    const QString shownTitle = titleOrUntitled(title);
    // The title goes into a copy, so the snapshot agrees with the record's title and the caller's
    // item is left alone.
    const Todo copy = item.todo.copyWith({ .title = shownTitle });
    QStringList tagTitles;
    // An item without a tag list is treated as having no tags.
    for (const Tag &tag : item.tagList.value_or(QList<Tag> {})) {
        const QString trimmed = tag.title.trimmed();
        if (!trimmed.isEmpty()) {
            tagTitles.append(trimmed);
        }
    }
    const CoreDataTemplate record {
        .userId = LoginCheckUtil::getCurrentUserId(),
        .type = item.todo.type,
        .title = shownTitle,
        .contentJson = encodeSnapshot(buildSnapshot(copy)),
        .tagTitlesJson = QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(tagTitles)).toJson(QJsonDocument::Compact)),
    };
    QCoro::Task<QString> inserting = CoreDataTemplateRepository::instance().insert(record);
    // The id is made during the insert, so the intent can be queued only after this has finished.
    const QString id = co_await inserting;
    QCoro::Task<void> queueing = queueUpsert(id);
    co_await queueing;
    co_return id;
}

// The title is held twice, in the record and inside contentJson, and both must change together, or
// items made from the template would still carry the old one. Nothing is written here; the caller
// saves the returned copy.
CoreDataTemplate CoreDataTemplateService::rebuildTemplateTitle(
    const CoreDataTemplate &record, const QString &title)
{
    const QString newTitle = titleOrUntitled(title);
    Snapshot snapshot = decodeSnapshot(record.contentJson);
    bool replaced = false;
    // Bound by reference, so the assignment changes the snapshot itself; the title keeps its place
    // and the other members stay as decoded.
    for (auto &[key, value] : snapshot) {
        if (key == QLatin1String("title")) {
            value = newTitle;
            replaced = true;
        }
    }
    if (!replaced) {
        // A snapshot without a title gets one at the end: {"content":"x"} renamed to "Plan"
        // becomes {"content":"x","title":"Plan"}.
        snapshot.append({ QStringLiteral("title"), newTitle });
    }
    return record.copyWith({ .name = QString(), .title = newTitle, .contentJson = encodeSnapshot(snapshot) });
}

QCoro::Task<bool> CoreDataTemplateService::renameTemplateTitle(CoreDataTemplate record, QString title)
{
    // Unreadable contentJson throws here, before anything is saved.
    const CoreDataTemplate renamed = rebuildTemplateTitle(record, title);
    QCoro::Task<bool> saving = saveTemplate(renamed);
    co_return co_await saving;
}

// The id decides: a record with one is edited, a record without one is created for the signed-in
// account. The result is false only when an edit finds the template gone or still deleted; a
// creation that completes gives true.
QCoro::Task<bool> CoreDataTemplateService::saveTemplate(CoreDataTemplate record)
{
    const CoreDataTemplate unnamed = record.copyWith({ .name = QString() });
    QString id = unnamed.templateIndexId;
    bool stands = true;
    if (!id.isEmpty()) {
        QCoro::Task<int> updating = CoreDataTemplateRepository::instance().update(unnamed);
        stands = (co_await updating) > 0;
    } else {
        // A new row starts with clean sync fields even when the record was copied from a template
        // already synced; the repository's insert resets the server's bookkeeping.
        const CoreDataTemplate fresh
            = unnamed.copyWith({ .userId = LoginCheckUtil::getCurrentUserId(), .syncState = 0, .syncTime = 0, .version = 0 });
        QCoro::Task<QString> inserting = CoreDataTemplateRepository::instance().insert(fresh);
        id = co_await inserting;
    }
    QCoro::Task<void> queueing = queueUpsert(id);
    co_await queueing;
    co_return stands;
}

QCoro::Task<void> CoreDataTemplateService::deleteTemplate(CoreDataTemplate record)
{
    // The row is marked before the intent is queued, and the push starts last, so that it finds
    // both.
    QCoro::Task<int> removing = CoreDataTemplateRepository::instance().remove(record);
    co_await removing;
    QCoro::Task<void> queueing = SyncV2IntentEnqueueService::instance().enqueueDelete(record.templateIndexId);
    co_await queueing;
    SyncV2All::startPushTask();
}

QCoro::Task<QString> CoreDataTemplateService::applyTemplate(CoreDataTemplate record, QString categoryIndexId)
{
    // Both JSON texts are decoded before the insert, so malformed text fails the task without
    // creating an item. The template itself is not changed.
    const Snapshot snapshot = decodeSnapshot(record.contentJson);
    const QStringList tagTitles = decodeStringList(record.tagTitlesJson);
    const Todo todo = buildTodoFromSnapshot(snapshot, record.type, categoryIndexId);
    QCoro::Task<QString> inserting = CoreDataService::instance().insertWithTagStringList(todo, tagTitles);
    co_return co_await inserting;
}

QCoro::Task<QList<CoreDataTemplate>> CoreDataTemplateService::queryActiveByType(qint64 type)
{
    QCoro::Task<QList<CoreDataTemplate>> reading
        = CoreDataTemplateDao::instance().queryActiveByType(type, LoginCheckUtil::getCurrentUserId());
    // The account is read at the call, so after a change of user the caller must query again to
    // get the new user's templates.
    co_return co_await reading;
}

QString CoreDataTemplateService::templateTitle(const CoreDataTemplate &record)
{
    return record.displayTitle();
}

// Gives the placeholder when the content is missing or has no visible text once its formatting is
// removed. This is not a coroutine, so unreadable contentJson throws straight to the caller.
QString CoreDataTemplateService::templateContentPreview(const CoreDataTemplate &record)
{
    const QString content = asString(valueOf(decodeSnapshot(record.contentJson), QStringLiteral("content")));
    const QString plain = RichTextUtil::getPlainTextFromQuillContent(content).trimmed();
    return plain.isEmpty() ? QStringLiteral("暂无正文") : plain;
}

// The common last step of creating and editing. The intent is awaited before the push starts, so
// the push does not run ahead of it.
QCoro::Task<void> CoreDataTemplateService::queueUpsert(QString templateIndexId)
{
    QCoro::Task<void> queueing
        = SyncV2IntentEnqueueService::instance().enqueueUpsert(templateIndexId, kTemplate);
    co_await queueing;
    SyncV2All::startPushTask();
}

} // namespace tarnwick
