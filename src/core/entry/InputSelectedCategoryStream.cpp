/*
 * Keeps one live query on the pending entry's category: a changed id replaces the query, and its
 * rows and errors become this stream's state.
 */
#include "core/entry/InputSelectedCategoryStream.h"

#include "core/categories/CategoryService.h"

namespace tarnwick {

InputSelectedCategoryStream::InputSelectedCategoryStream(InputtingCoreDataNotifier &entry)
    : m_entry(&entry)
{
    connect(&entry, &NotifierBase::changed, this, [this] {
        if (m_entry && m_entry->value().categoryIndexId != m_id) {
            restart();
        }
    });
    restart();
}

void InputSelectedCategoryStream::restart()
{
    // Remembered first, because the change handler compares against it to skip edits that leave
    // the category alone.
    m_id = m_entry ? m_entry->value().categoryIndexId : QString();
    m_query.reset();
    setLoading();
    m_query = CategoryService::instance().watchCategory(m_id);
    m_query->listen(
        this, [this](const std::optional<CategoryEntity> &row) { setValue(row); },
        [this](const QString &error) { setError(error); });
}

} // namespace tarnwick
