#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/model/CoreDataType.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarnwick {

// The kind of detail page (the stored `CoreDataType` number). Callers assign it before they
// open an id; the history below restores it on a step back.
using CurrentDetailTypeNotifier = Notifier<qint64>;

// One item opened for detail, with the page kind it was opened in.
struct DetailHistoryEntry
{
    QString todoIndexId;
    CoreDataType kind = CoreDataType::todo;
    bool operator==(const DetailHistoryEntry &) const = default;
};

// The open item ("" when none) and the history of items opened one from another, oldest first.
// The state is always the id of the last entry.
//
// Each entry keeps its own kind: with ids alone, a step back would show the previous item in
// the page of the last kind opened (a memo in the task page, a task in the memo page), and that
// page would save the record in its own text format.
class CurrentTodoIndexIdProvider : public Notifier<QString>
{
public:
    // `kind` is the page-kind state: read when an id is opened, and set back on `pop`.
    explicit CurrentTodoIndexIdProvider(CurrentDetailTypeNotifier &kind);

    // Opens `id` in the current kind. An id already in the history cuts the history back to
    // its first occurrence, which takes the current kind.
    void setCurrentTodoIndexId(const QString &id);
    // Steps back to the previous entry, restoring its kind first so that no watcher sees the
    // previous id in the wrong page; from one entry or none the state becomes "".
    void pop();
    void clear();
    // Items that now live under other ids (`newIdOf` maps an old id to its new one) stay open,
    // and in the history, under their new ids.
    void followIds(const QHash<QString, QString> &newIdOf);
    bool isEmpty() const { return m_history.isEmpty(); }

    const QList<DetailHistoryEntry> &history() const { return m_history; }
    QStringList historyIds() const;

private:
    CurrentDetailTypeNotifier &m_kind;
    QList<DetailHistoryEntry> m_history;
};

inline const Provider<CurrentDetailTypeNotifier> currentDetailTypeProvider { [](ProviderContainer &) {
    return std::make_unique<CurrentDetailTypeNotifier>(static_cast<qint64>(CoreDataType::todo));
} };
inline const Provider<CurrentTodoIndexIdProvider> currentTodoIndexIdProvider { [](ProviderContainer &c) {
    return std::make_unique<CurrentTodoIndexIdProvider>(c.read(currentDetailTypeProvider));
} };

} // namespace tarnwick
