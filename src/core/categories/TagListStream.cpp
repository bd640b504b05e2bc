#include "core/categories/TagListStream.h"

#include "core/categories/TagService.h"

namespace tarnwick {

TagListStream::TagListStream(UserInfoNotifier &user) : m_user(&user), m_userId(user.value().userId)
{
    connect(&user, &NotifierBase::changed, this, [this] {
        if (m_user && m_user->value().userId != m_userId) {
            m_userId = m_user->value().userId;
            restart();
        }
    });
    restart();
}

TagListStream::~TagListStream() = default;

void TagListStream::restart()
{
    m_value.reset();
    m_error.clear();
    m_query = TagService::instance().watchTagList(TagQueryDTO{.userId = m_userId, .syncStateList = {0, 1, 100}});
    // The old query, destroyed above, takes its connections with it: nothing it was still
    // running can reach this object.
    m_query->listen(
        this,
        [this](const QList<Tag> &tags) {
            m_value = tags;
            m_error.clear();
            Q_EMIT changed();
        },
        [this](const QString &message) {
            m_error = message;
            Q_EMIT changed();
        });
    Q_EMIT changed();
}

} // namespace tarnwick
