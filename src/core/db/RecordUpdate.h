#pragma once

#include "core/db/Batch.h"
#include "core/model/FieldMap.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace tarnwick {

// The UPDATE of a record row by a local edit, used by the record tables' data-access objects.
// It writes every column of the row except that the stored server revision is never lowered:
// server revisions only grow, and the copy an edit writes may have been read before the answer
// to an upload raised the stored one. Written back whole, it would make the next mutation start
// from a revision the server has long passed and come back as a conflict with the device's own
// earlier send. The upload's result handlers write through DaoSupport::update instead.
class RecordUpdate
{
public:
    static QString sql(const QString &table, const FieldMap &row, const QString &where);
    // The rows changed.
    static QCoro::Task<int> run(QString table, FieldMap row, QString where, QList<FieldValue> whereArgs);
    static void addTo(Batch &batch, const QString &table, const FieldMap &row, const QString &where,
        const QList<FieldValue> &whereArgs);
};

} // namespace tarnwick
