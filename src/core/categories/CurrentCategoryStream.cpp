/*
 * Keeps one live query on the row of the selected id and publishes what it yields, with the inbox
 * record in place of a missing row. A change to a different id replaces the query.
 */
#include "core/categories/CurrentCategoryStream.h"

#include "core/categories/CategoryService.h"

namespace tarnwick {

CurrentCategoryStream::CurrentCategoryStream(CurrentCategoryIndexIdNotifier &selected)
    : m_selected(&selected)
{
    connect(&selected, &NotifierBase::changed, this, [this] {
        if (m_selected && m_selected->value() != m_id) {
            restart();
        }
    });
    restart();
}

CategoryEntity CurrentCategoryStream::inboxRecord()
{
    return CategoryEntity { .title = QStringLiteral("收集箱") };
}

void CurrentCategoryStream::restart()
{
    m_id = m_selected ? m_selected->value() : QString();
    m_query.reset();
    // The inbox record is known without a read, so it shows at once instead of a loading state.
    if (m_id.isEmpty()) {
        setValue(inboxRecord());
    } else {
        setLoading();
    }
    m_query = CategoryService::instance().watchCategory(m_id);
    m_query->listen(
        this, [this](const std::optional<CategoryEntity> &row) { setValue(row.value_or(inboxRecord())); },
        [this](const QString &error) { setError(error); });
}

} // namespace tarnwick
