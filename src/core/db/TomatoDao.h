#pragma once

#include "core/db/Batch.h"
#include "core/model/Tomato.h"

#include <QCoroTask>

#include <optional>

namespace tarnwick {

// The data-access object of table Tomato (focus records). Its writes never notify.
class TomatoDao
{
public:
    static TomatoDao &instance();

    QCoro::Task<qint64> insertTomato(Tomato tomato);
    // Matched by the record's row number `id`.
    QCoro::Task<int> updateTomato(Tomato tomato);
    // Adds the statement of updateTomato() to `batch`.
    static void addUpdate(Batch &batch, const Tomato &tomato);
    QCoro::Task<int> deleteTomato(Tomato tomato);
    // None without a query for a text id that is blank.
    QCoro::Task<std::optional<Tomato>> getTomatoWithIndexId(QString tomatoIndexId);
    QCoro::Task<int> deleteAll();
    QCoro::Task<int> updateUserId(qint64 userId);
    void refreshStream();
    // Gives unowned records (-1) to `userId` when the table holds no other positive owner.
    QCoro::Task<int> repairLegacyUserIdIfSafe(qint64 userId);

private:
    TomatoDao() = default;
};

} // namespace tarnwick
