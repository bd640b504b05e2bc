/*
 * Decides, for one field of one row, whether a stored value should replace what the editor shows
 * or be overwritten by it. Edits become saves that are counted while under way; when the count
 * returns to zero the row is read again and compared. Deliveries go through the same comparison,
 * but only while no save is pending. A load number captured by each save and read lets late
 * answers for a previous item be dropped.
 */
#include "ui/detail/DetailFieldFollower.h"

#include "core/base/LogUtil.h"
#include "core/detail/DetailFieldSaver.h"
#include "core/tasks/CoreDataService.h"
#include "ui/detail/DetailTitleEdit.h"

#include <QEvent>
#include <QWidget>

#include <exception>

namespace tarnwick {

namespace {
// Reads the open item's row once its field's saves are stored, and hands it to `compare` while
// the follower lives and still shows the item of `load`.
QCoro::Task<void> compareStoredRow(QPointer<DetailFieldFollower> follower, QString todoIndexId,
    std::function<void(DetailFieldFollower *, const Todo &)> compare)
{
    std::optional<Todo> row;
    try {
        QCoro::Task<std::optional<Todo>> reading = CoreDataService::instance().queryCoreDataWithIndexId(todoIndexId);
        row = co_await reading;
    } catch (const std::exception &e) {
        LogUtil::w(QStringLiteral("detail field: reading the stored row failed: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // The follower may have been destroyed while the read was awaited, and the row may be gone.
    if (follower && row) {
        compare(follower.data(), *row);
    }
}
} // namespace

DetailFieldFollower::DetailFieldFollower(Field field, QObject *parent)
    : QObject(parent)
    , m_field(std::move(field))
{
    // The editor is used without a null check here and in typing(), so a Field needs a real
    // widget.
    m_field.editor->installEventFilter(this);
}

DetailFieldFollower::Field DetailFieldFollower::plainText(DetailTitleEdit *edit, QString Todo::*member)
{
    QPointer<DetailTitleEdit> field(edit);
    return { .editor = edit,
        .read = [member](const Todo &row) { return row.*member; },
        .write = [member](Todo &row, const QString &value) { row.*member = value; },
        .shown = [field] { return field ? field->text() : QString(); },
        .shows = [field](const QString &stored) { return !field || field->text() == stored; },
        .takeIn =
            [field](const QString &stored) {
                if (field) {
                    field->setTextKeepingCaret(stored, field->textCursor().position());
                }
            } };
}

bool DetailFieldFollower::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the field ends the typing: after coming back, the user must change the text again
    // before it wins over a stored value.
    if (watched == m_field.editor && event->type() == QEvent::FocusOut) {
        m_typed = false;
    }
    return QObject::eventFilter(watched, event);
}

bool DetailFieldFollower::typing() const
{
    return m_typed && m_field.editor->hasFocus();
}

void DetailFieldFollower::load(const Todo &row)
{
    ++m_load;
    m_id = row.todoIndexId;
    // Saves of the previous item still answer later, but their load number no longer matches, so
    // they cannot lower this count.
    m_saving = 0;
    m_typed = false;
    m_stored = m_field.read(row);
}

void DetailFieldFollower::edited(const QString &value)
{
    m_typed = true;
    save(value);
}

void DetailFieldFollower::save(const QString &value)
{
    if (m_id.isEmpty()) {
        return;
    }
    ++m_saving;
    QPointer<DetailFieldFollower> self(this);
    const quint64 load = m_load;
    const QString id = m_id;
    DetailFieldSaver::instance().save(
        id, [write = m_field.write, value](Todo &row) { write(row, value); },
        [self, load, id](int) {
            if (!self || self->m_load != load) {
                return;
            }
            // With two quick edits the count goes 2, 1, 0, and only the second answer reads the
            // row. The result of the save is ignored, so one that stored nothing counts down as
            // well.
            if (--self->m_saving == 0) {
                compareStoredRow(self, id, [load](DetailFieldFollower *follower, const Todo &row) {
                    // Checked again because the user may have typed, or another item may have been
                    // loaded, during the read.
                    if (follower->m_load == load && follower->m_saving == 0) {
                        follower->compare(row);
                    }
                });
            }
        });
}

void DetailFieldFollower::delivered(const Todo &row)
{
    if (row.todoIndexId == m_id && m_saving == 0) {
        compare(row);
    }
}

void DetailFieldFollower::compare(const Todo &row)
{
    const QString stored = m_field.read(row);
    if (stored == m_stored) {
        return;
    }
    // Remembered before deciding, so the same foreign value is handled once. Say the field holds
    // "AC" while "B" arrives: "B" is remembered and "AC" is saved over it; the next comparison
    // finds "AC" stored and shown, and stops.
    m_stored = stored;
    if (m_field.shows(stored)) {
        return;
    }
    if (typing()) {
        save(m_field.shown());
    } else {
        m_field.takeIn(stored);
    }
}

} // namespace tarnwick
