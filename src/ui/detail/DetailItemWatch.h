#pragma once

#include "core/model/TodoWithCategory.h"

#include <QObject>

#include <memory>
#include <optional>

namespace tarnwick {

template <typename T> class LiveQuery;

// The live record of one item id: delivered at once and after every change of the tables it
// joins. A detail page keeps one and points it at the open item.
class DetailItemWatch : public QObject
{
    Q_OBJECT
public:
    explicit DetailItemWatch(QObject *parent = nullptr);
    ~DetailItemWatch() override;

    // Watches `todoIndexId` ("" watches nothing); the same id again changes nothing.
    void watch(const QString &todoIndexId);
    const QString &todoIndexId() const { return m_id; }
    // True until the first delivery for the watched id.
    bool loading() const { return m_loading; }
    const std::optional<TodoWithCategory> &item() const { return m_item; }
    const QString &error() const { return m_error; }

Q_SIGNALS:
    void changed();

private:
    QString m_id;
    bool m_loading = false;
    std::optional<TodoWithCategory> m_item;
    QString m_error;
    std::unique_ptr<LiveQuery<std::optional<TodoWithCategory>>> m_query;
};

} // namespace tarnwick
