/*
 * Copies the repeat settings out of a task and back into one. Both directions expand the same
 * field list into one assignment per field, and overloads chosen by the field's type decide
 * whether a value passes unchanged or is converted between JSON text and integer list.
 */
#include "core/model/TodoRepeatDto.h"

#include "core/model/Todo.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace tarnwick {

TARNWICK_RECORD_DEFINE(TodoRepeatDto)
TARNWICK_RECORD_DEFINE_COPY(TodoRepeatDto, TARNWICK_TODO_REPEAT_DTO_FIELDS)

namespace {

QList<qint64> decodeIntegerList(const QString &json)
{
    QList<qint64> list;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    // Text that fails to parse or holds no array gives an empty array here, so the loop is
    // skipped.
    const QJsonArray array = doc.array();
    for (const QJsonValue &element : array) {
        const FieldValue value = FieldValue::fromJson(element);
        // [1, 3.7, "x", 5] gives 1, 3, 5. The 9.2e18 bound keeps the cast within qint64, whose
        // maximum is about 9.22e18.
        if (value.isInteger())
            list.append(value.integer());
        else if (value.isDouble() && std::isfinite(value.real()) && std::abs(value.real()) < 9.2e18)
            list.append(qint64(std::trunc(value.real())));
    }
    return list;
}

QString encodeIntegerList(const QList<qint64> &list)
{
    QString text = QStringLiteral("[");
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(list.at(i));
    }
    text += QLatin1Char(']');
    return text;
}

// Each field of the repeat table has the task field of the same name; only the day lists change form.
qint64 fromTaskField(qint64 value)
{
    return value;
}
QList<qint64> fromTaskField(const QString &json)
{
    return decodeIntegerList(json);
}
qint64 toTaskField(qint64 value)
{
    return value;
}
QString toTaskField(const QList<qint64> &list)
{
    return encodeIntegerList(list);
}

} // namespace

#define TARNWICK_REPEAT_FROM_TASK(type, name, ...) dto.name = fromTaskField(todo.name);
// `name` is the DTO's own member, so this expands only inside a member function with a local
// `task`.
#define TARNWICK_REPEAT_TO_TASK(type, name, ...) task.name = toTaskField(name);

TodoRepeatDto TodoRepeatDto::fromTodo(const Todo &todo)
{
    TodoRepeatDto dto;
    TARNWICK_TODO_REPEAT_DTO_FIELDS(TARNWICK_REPEAT_FROM_TASK)
    return dto;
}

Todo TodoRepeatDto::applyTo(const Todo &todo) const
{
    Todo task = todo;
    TARNWICK_TODO_REPEAT_DTO_FIELDS(TARNWICK_REPEAT_TO_TASK)
    return task;
}

} // namespace tarnwick
