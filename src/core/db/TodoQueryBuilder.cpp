#include "core/db/TodoQueryBuilder.h"

namespace tarnwick {

std::optional<SqlWhere> TodoQueryBuilder::where(const CoreDataQueryDTO &query, Form form)
{
    const bool joined = form == Form::Joined;
    const QString t = joined ? QStringLiteral("t.") : QString();
    SqlWhere w;
    w.add(t + QStringLiteral("userId = ?"), { qint64(query.userId) });
    if (query.hasDateList == QList<qint64> { 0 }) {
        w.add(t + QStringLiteral("dateYear = ?"), { qint64(0) });
    } else if (query.hasDateList == QList<qint64> { 1 }) {
        w.add(t + QStringLiteral("dateYear > ?"), { qint64(0) });
    }
    if (query.minDeleteTime > 0) {
        w.add(t + QStringLiteral("deleteTime >= ?"), { query.minDeleteTime });
    }
    if (!query.parentIndexIdList.isEmpty()) {
        QList<FieldValue> args;
        for (const QString &id : query.parentIndexIdList) {
            args.append(id);
        }
        const QString test = args.size() == 1
            ? t + QStringLiteral("parentIndexId = ?")
            : t + QStringLiteral("parentIndexId IN (") + SqlBuilder::marks(args.size()) + QLatin1Char(')');
        w.add(query.orSubWithDate
                ? QStringLiteral("(") + test + QStringLiteral(" OR ") + t + QStringLiteral("dateYear > 0)")
                : test,
            args);
    }
    if (!joined && !query.inverseParentIndexIdList.isEmpty()) {
        QList<FieldValue> args;
        for (const QString &id : query.inverseParentIndexIdList) {
            args.append(id);
        }
        w.add(args.size() == 1 ? QStringLiteral("parentIndexId != ?")
                               : QStringLiteral("parentIndexId NOT IN (") + SqlBuilder::marks(args.size())
                    + QLatin1Char(')'),
            args);
    }
    w.addList(t + QStringLiteral("groupIndexId"), query.groupIndexIdList);
    w.addList(t + QStringLiteral("type"), query.typeList);
    w.addList(t + QStringLiteral("archived"), query.archiveStateList);
    w.addList(t + QStringLiteral("deprecated"), query.deprecatedStateList);
    w.addList(t + QStringLiteral("syncState"), query.syncStateList);
    w.addList(t + QStringLiteral("categoryIndexId"), query.categoryIndexIdList);
    if (joined) {
        w.addList(QStringLiteral("tt.tagIndexId"), query.tagIndexIdList);
    }
    w.addList(t + QStringLiteral("complete"), query.completeStateList);
    w.addList(t + QStringLiteral("isSample"), query.isSampleList);
    if (!joined && query.repeatModeList.size() == 1) {
        if (query.repeatModeList.first() == 0) {
            w.add(QStringLiteral("repeatMode = ?"), { qint64(0) });
        } else if (query.repeatModeList.first() == 1) {
            w.add(QStringLiteral("repeatMode > ?"), { qint64(0) });
        }
    }
    if (query.isSearch) {
        if (query.searchText.isEmpty()) {
            return std::nullopt;
        }
        // The typed text is matched literally: its own "%", "_" and "\\" are escaped. Rich-text
        // content is matched by what it reads (plain_text, registered on the connection), a
        // memo's plain-text content as stored.
        QString literal = query.searchText;
        literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        const QString pattern = QLatin1Char('%') + literal + QLatin1Char('%');
        w.add(QStringLiteral("(%1title LIKE ? ESCAPE '\\' OR (CASE WHEN %1type = 2 THEN %1content "
                             "ELSE plain_text(%1content) END) LIKE ? ESCAPE '\\')")
                  .arg(t),
            { pattern, pattern });
    }
    return w;
}

QString TodoQueryBuilder::orderBy(const QList<CoreDataOrderType> &keys)
{
    using K = CoreDataOrderType;
    QString order = QStringLiteral("top DESC");
    const auto has = [&](K key) { return keys.contains(key); };
    const QList<std::pair<K, const char *>> terms {
        { K::deleteTime, ", deleteTime DESC" },
        { K::archivedTime, ", archivedTime DESC" },
        { K::complete, ", complete ASC" },
        { K::completeTime, ", completeTime DESC" },
        { K::deprecated, ", deprecated ASC" },
        { K::deprecatedTime, ", deprecatedTime DESC" },
        { K::importantLevel, ", importantLevel DESC" },
    };
    for (const auto &[key, term] : terms) {
        if (has(key)) {
            order += QLatin1String(term);
        }
    }
    if (has(K::input)) {
        order += has(K::sortAsc) ? QStringLiteral(", trend ASC") : QStringLiteral(", trend DESC");
    }
    if (has(K::time)) {
        order += QStringLiteral(", dateYear ASC, dateMonth ASC, dateDay ASC, timeHour ASC, timeMinute ASC");
    }
    return order + QStringLiteral(", id DESC");
}

} // namespace tarnwick
