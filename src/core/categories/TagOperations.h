#pragma once

#include "core/base/ProviderContainer.h"
#include "core/categories/TagService.h"
#include "core/model/Tag.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace tarnwick {

// What pages call to change tags; each call awaits the tag service.
class TagOperations
{
public:
    explicit TagOperations(TagService &service)
        : m_service(service)
    {
    }

    // Creates the tag (an empty tag with its title and colour set). The stored tag; none when a
    // live tag holds the title already (a deleted one gives its title up).
    QCoro::Task<std::optional<Tag>> add(Tag tag);
    QCoro::Task<void> update(Tag tag);
    QCoro::Task<void> remove(Tag tag);

private:
    TagService &m_service;
};

// The one TagOperations over TagService::instance().
inline const Provider<TagOperations> tagOperationsProvider { [](ProviderContainer &) {
    return std::make_unique<TagOperations>(TagService::instance());
} };

} // namespace tarnwick
