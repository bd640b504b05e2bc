// The order of the upload: categories by depth, tasks by row with parents before their children,
// and mutations still in flight resent in the order their records go.

#include "core/sync/SyncUploadInternal.h"


#include <QSet>

#include <algorithm>
#include <functional>

namespace tarnwick {

namespace syncupload {

namespace {
// Puts records whose parent (of the same type, `parentKey`) is among them after that parent,
// keeping the order otherwise; records of a loop of parents come last.
QList<FieldMap> parentsFirst(const QList<FieldMap> &ordered, QByteArrayView idKey, QByteArrayView parentKey)
{
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        index.insert(ordered.at(i).value(idKey).text(), i);
    }
    QList<FieldMap> out;
    out.reserve(ordered.size());
    QList<bool> placed(ordered.size(), false);
    QHash<QString, QList<qsizetype>> waiting;
    QList<qsizetype> stack;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const QString id = ordered.at(i).value(idKey).text();
        const QString parent = ordered.at(i).value(parentKey).text();
        const auto at = index.constFind(parent);
        if (!parent.isEmpty() && parent != id && at != index.constEnd() && !placed.at(*at)) {
            waiting[parent].append(i);
            continue;
        }
        stack.append(i);
        while (!stack.isEmpty()) {
            const qsizetype next = stack.takeLast();
            if (placed.at(next)) {
                continue;
            }
            placed[next] = true;
            out.append(ordered.at(next));
            const QList<qsizetype> children = waiting.take(ordered.at(next).value(idKey).text());
            for (auto child = children.crbegin(); child != children.crend(); ++child) {
                stack.append(*child);
            }
        }
    }
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (!placed.at(i)) {
            out.append(ordered.at(i));
        }
    }
    return out;
}
} // namespace

// The mutations still in flight, in the order their records are uploaded: parents before their
// children (as named in what was sent), so a resend never reaches the server before its parent.
QList<SyncV2PendingMutation> inUploadOrder(const SyncEntityDesc &desc, const QList<SyncV2PendingMutation> &rows)
{
    if (desc.parentField.isEmpty() || rows.size() < 2) {
        return rows;
    }
    QList<FieldMap> keyed;
    keyed.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject payload = SyncV2PendingMutationDao::safeDecodePayloadJson(rows.at(i).payloadJson);
        const QJsonValue parent = payload.value(QString::fromLatin1(desc.parentField));
        keyed.append(FieldMap({ desc.idField, desc.parentField, "syncRow" },
            { FieldValue(rows.at(i).entityId), FieldValue(parent.isString() ? parent.toString() : QString()),
                FieldValue(qint64(i)) }));
    }
    keyed = desc.order == SyncEntityDesc::Order::CategoryDepth
        ? SyncUploadEngine::sortCategoriesByDepth(keyed)
        : parentsFirst(keyed, QByteArrayView(desc.idField), QByteArrayView(desc.parentField));
    QList<SyncV2PendingMutation> out;
    out.reserve(rows.size());
    for (const FieldMap &k : keyed) {
        out.append(rows.at(k.value(QByteArrayView("syncRow")).integer()));
    }
    return out;
}

} // namespace syncupload

QList<FieldMap> SyncUploadEngine::sortCategoriesByDepth(const QList<FieldMap> &categories)
{
    using namespace syncupload;
    QHash<QString, QString> parentOf;
    for (const FieldMap &c : categories) {
        const QString id = c.value(QByteArrayView("categoryIndexId")).text();
        if (!id.isEmpty()) {
            parentOf.insert(id, c.value(QByteArrayView("parentIndexId")).text());
        }
    }
    QHash<QString, int> memo;
    std::function<int(const QString &, QSet<QString> &)> depth
        = [&](const QString &id, QSet<QString> &walked) {
              if (const auto it = memo.constFind(id); it != memo.constEnd()) {
                  return *it;
              }
              if (walked.contains(id)) {
                  memo.insert(id, 999);
                  return 999;
              }
              walked.insert(id);
              int d = 0;
              const auto parent = parentOf.constFind(id);
              if (parent != parentOf.constEnd() && !parent->isEmpty()) {
                  d = (parentOf.contains(*parent) ? depth(*parent, walked) : 0) + 1;
              }
              memo.insert(id, d);
              walked.remove(id);
              return d;
          };
    QList<std::pair<int, FieldMap>> keyed;
    keyed.reserve(categories.size());
    for (const FieldMap &c : categories) {
        QSet<QString> walked;
        keyed.append({ depth(c.value(QByteArrayView("categoryIndexId")).text(), walked), c });
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first) {
            return a.first < b.first;
        }
        return a.second.value(QByteArrayView("categoryIndexId")).text()
            < b.second.value(QByteArrayView("categoryIndexId")).text();
    });
    QList<FieldMap> out;
    out.reserve(keyed.size());
    for (auto &[d, c] : keyed) {
        out.append(std::move(c));
    }
    return out;
}

QList<FieldMap> SyncUploadEngine::sortTodosForMutate(const QList<FieldMap> &todos)
{
    using namespace syncupload;
    QList<FieldMap> out = todos;
    std::stable_sort(out.begin(), out.end(), [](const FieldMap &a, const FieldMap &b) {
        const qint64 ia = a.value(QByteArrayView("id")).integer();
        const qint64 ib = b.value(QByteArrayView("id")).integer();
        if (ia != ib) {
            return ia < ib;
        }
        return a.value(QByteArrayView("todoIndexId")).text() < b.value(QByteArrayView("todoIndexId")).text();
    });
    // A task moved under a newer task goes after it: the server may refuse a sub-task whose parent
    // it has not stored yet.
    return parentsFirst(out, QByteArrayView("todoIndexId"), QByteArrayView("parentIndexId"));
}

} // namespace tarnwick
