/*
 * Turns each record of the selected-category stream into its root-first chain of ancestors. A
 * change runs follow(), which numbers the walk and hands the record to load(); load() awaits
 * getAncestors() and publishes the chain or the error text, but only while its number is still the
 * latest.
 */
#include "core/categories/CurrentCategoryAncestorsStream.h"

#include "core/categories/CategoryService.h"

#include <QSet>

#include <algorithm>

namespace tarnwick {

CurrentCategoryAncestorsStream::CurrentCategoryAncestorsStream(CurrentCategoryStream &current)
    : m_current(&current)
{
    connect(&current, &StreamStateBase::changed, this, [this] { follow(); });
    follow();
}

void CurrentCategoryAncestorsStream::follow()
{
    // A newer record makes every walk still under way stale.
    ++m_generation;
    if (!m_current) {
        return;
    }
    // With neither a value nor an error nothing is published, though earlier walks are already
    // stale.
    if (m_current->value()) {
        load(*m_current->value(), m_generation);
    } else if (!m_current->error().isEmpty()) {
        setError(m_current->error());
    }
}

QCoro::Task<void> CurrentCategoryAncestorsStream::load(CategoryEntity category, quint64 generation)
{
    QPointer<CurrentCategoryAncestorsStream> self(this);
    QList<CategoryEntity> chain;
    QString error;
    try {
        QCoro::Task<QList<CategoryEntity>> walking = getAncestors(category);
        chain = co_await walking;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // `self` has to be tested first: m_generation is a member and must not be read once the object
    // is gone.
    if (!self || generation != m_generation) {
        co_return;
    }
    if (!error.isEmpty()) {
        setError(error);
    } else {
        setValue(chain);
    }
}

QCoro::Task<QList<CategoryEntity>> CurrentCategoryAncestorsStream::getAncestors(
    std::optional<CategoryEntity> category)
{
    QList<CategoryEntity> chain;
    if (!category) {
        co_return chain;
    }
    chain.append(*category);
    // Seeded with the category's own id, so a row naming itself as parent gives a chain of one.
    QSet<QString> seen { category->categoryIndexId };
    while (!chain.last().parentIndexId.isEmpty()) {
        const QString parentId = chain.last().parentIndexId;
        if (seen.contains(parentId)) {
            break;
        }
        seen.insert(parentId);
        QCoro::Task<std::optional<CategoryEntity>> reading
            = CategoryService::instance().getCategoryWithIndexId(parentId);
        const std::optional<CategoryEntity> parent = co_await reading;
        if (!parent) {
            break;
        }
        chain.append(*parent);
    }
    // Gathered child first: C, B, A becomes A, B, C.
    std::reverse(chain.begin(), chain.end());
    co_return chain;
}

} // namespace tarnwick
