#pragma once

#include "core/account/UserInfo.h"
#include "core/base/ProviderContainer.h"
#include "core/db/LiveQuery.h"
#include "core/model/Tag.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace tarnwick {

// The signed-in user's live tags (sync states 0, 1 and 100) in table order. Delivered again after
// every tag change; started afresh, with a new query, when the user id changes (other changes of
// the user record leave it alone).
class TagListStream : public QObject
{
    Q_OBJECT
public:
    explicit TagListStream(UserInfoNotifier &user);
    ~TagListStream() override;

    // The latest list; none while the first list for the current user is loading.
    const std::optional<QList<Tag>> &value() const { return m_value; }
    // The text of the last failed run, empty after a successful one.
    const QString &error() const { return m_error; }
    qint64 userId() const { return m_userId; }

Q_SIGNALS:
    // The value or the error changed.
    void changed();

private:
    void restart();

    QPointer<UserInfoNotifier> m_user;
    qint64 m_userId = -1;
    std::unique_ptr<LiveQuery<QList<Tag>>> m_query;
    std::optional<QList<Tag>> m_value;
    QString m_error;
};

inline const Provider<TagListStream> tagListStreamProvider { [](ProviderContainer &c) {
    return std::make_unique<TagListStream>(c.read(userInfoProvider));
} };

} // namespace tarnwick
