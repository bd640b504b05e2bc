/*
 * Turns a task query into a WHERE condition with its bound values, and a set of sort keys into an
 * ORDER BY list. where() adds each condition together with its values, so marks and values stay in
 * step, and the account condition is present in every condition it returns. The joined form
 * prefixes task columns with "t." and can filter by tag; the other form uses bare names and has
 * filters of its own. orderBy() only renders as text what orderTerms() decides.
 */
#include "core/db/TodoQueryBuilder.h"

namespace tarnwick {

// Returns no condition when a search has no text, so the caller must test the result before using
// it.
std::optional<SqlWhere> TodoQueryBuilder::where(const CoreDataQueryDTO &query, Form form)
{
    const bool joined = form == Form::Joined;
    const QString t = joined ? QStringLiteral("t.") : QString();
    SqlWhere w;
    w.add(t + QStringLiteral("userId = ?"), { qint64(query.userId) });
    // Only a list of exactly one 0 (undated) or one 1 (dated) filters; an empty list or one with
    // both values leaves dates open.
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
        // The brackets keep the OR from splitting the surrounding AND chain. One parent in the
        // joined form gives "(t.parentIndexId = ? OR t.dateYear > 0)".
        w.add(query.orSubWithDate
                ? QStringLiteral("(") + test + QStringLiteral(" OR ") + t + QStringLiteral("dateYear > 0)")
                : test,
            args);
    }
    // Applies to the unjoined form alone. By SQL's rules a row whose parentIndexId is NULL passes
    // neither "!=" nor "NOT IN" against these values.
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
    // The alias "tt" is used only in the joined form, so tags are ignored in the other.
    if (joined) {
        w.addList(QStringLiteral("tt.tagIndexId"), query.tagIndexIdList);
    }
    w.addList(t + QStringLiteral("complete"), query.completeStateList);
    w.addList(t + QStringLiteral("isSample"), query.isSampleList);
    // 0 selects tasks that do not repeat and 1 those with any mode above 0; a longer list or
    // another single value adds no condition.
    if (!joined && query.repeatModeList.size() == 1) {
        if (query.repeatModeList.first() == 0) {
            w.add(QStringLiteral("repeatMode = ?"), { qint64(0) });
        } else if (query.repeatModeList.first() == 1) {
            w.add(QStringLiteral("repeatMode > ?"), { qint64(0) });
        }
    }
    if (query.isSearch) {
        // An empty text would otherwise become "%%" and match every title that is not NULL.
        if (query.searchText.isEmpty()) {
            return std::nullopt;
        }
        // The typed text is matched literally: its own "%", "_" and "\\" are escaped. Rich-text
        // content is matched by what it reads (plain_text, registered on the connection), a
        // memo's plain-text content as stored.
        QString literal = query.searchText;
        // The backslash must be doubled first, or those added before "%" and "_" would be doubled
        // too. "50%_a" becomes "50\%\_a".
        literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        const QString pattern = QLatin1Char('%') + literal + QLatin1Char('%');
        // The pattern is bound twice, for title and for content. It is never pasted into the text,
        // so its "%" signs cannot be mistaken for the "%1" that takes the prefix.
        w.add(QStringLiteral("(%1title LIKE ? ESCAPE '\\' OR (CASE WHEN %1type = 2 THEN %1content "
                             "ELSE plain_text(%1content) END) LIKE ? ESCAPE '\\')")
                  .arg(t),
            { pattern, pattern });
    }
    return w;
}

// The order of `keys` has no effect, only which are present. {importantLevel, complete} gives top,
// complete, importantLevel, id.
QList<TodoQueryBuilder::OrderTerm> TodoQueryBuilder::orderTerms(const QList<CoreDataOrderType> &keys)
{
    using K = CoreDataOrderType;
    QList<OrderTerm> order { { "top", true } };
    const auto has = [&](K key) { return keys.contains(key); };
    const QList<std::pair<K, OrderTerm>> terms {
        { K::deleteTime, { "deleteTime", true } },
        { K::archivedTime, { "archivedTime", true } },
        { K::complete, { "complete", false } },
        { K::completeTime, { "completeTime", true } },
        { K::deprecated, { "deprecated", false } },
        { K::deprecatedTime, { "deprecatedTime", true } },
        { K::importantLevel, { "importantLevel", true } },
    };
    for (const auto &[key, term] : terms) {
        if (has(key)) {
            order.append(term);
        }
    }
    if (has(K::input)) {
        // sortAsc turns round this term alone; without K::input it does nothing.
        order.append({ "trend", !has(K::sortAsc) });
    }
    if (has(K::time)) {
        order << OrderTerm { "dateYear", false } << OrderTerm { "dateMonth", false }
              << OrderTerm { "dateDay", false } << OrderTerm { "timeHour", false }
              << OrderTerm { "timeMinute", false };
    }
    // Last, so that rows equal in all terms before it still come in a settled order, highest id
    // first.
    order.append({ "id", true });
    return order;
}

QString TodoQueryBuilder::orderBy(const QList<CoreDataOrderType> &keys)
{
    QStringList parts;
    for (const OrderTerm &term : orderTerms(keys)) {
        // Column names carry no "t." prefix here, whichever form the condition has.
        parts << QLatin1String(term.column) + (term.descending ? QLatin1String(" DESC") : QLatin1String(" ASC"));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace tarnwick
