#include "core/db/InitData.h"

#include "core/base/LogUtil.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/toolkit/GenerateUtil.h"

#include <QStringList>

namespace tarnwick {

QCoro::Task<void> InitData::init()
{
    struct Sample
    {
        qint64 importantLevel;
        qint64 trend;
        const char16_t *title;
        const char16_t *content;
    };
    static const Sample samples[] = {
        { 2, 15, u"1.向右滑动或点击左侧方框可完成待办", u"" },
        { 1, 14, u"2.左侧颜色代表此待办重要程度", u"" },
        { 0, 13, u"3.点击本页右上角可设置待办显示方式", u"" },
        { 0, 12, u"4.向左滑动可删除待办", u"" },
        { 0, 11, u"5.点击待办可进入待办详情页",
            u"您可以在待办详情页中添加子待办、图片附件、修改日期、设置是否为重要待办、将其放入其它分类。" },
    };
    QList<Todo> todos;
    QList<FieldValue> ids;
    for (const Sample &s : samples) {
        todos.append(Todo { .todoIndexId = GenerateUtil::generateIndexId(),
            .importantLevel = s.importantLevel,
            .trend = s.trend,
            .title = QString::fromUtf16(s.title),
            .content = QString::fromUtf16(s.content),
            .isSample = 1 });
        ids.append(todos.last().todoIndexId);
    }

    // The flag that says the samples were written lives in the settings file, which can be
    // lost apart from the database. So the rows themselves decide: each one is written only
    // while the table holds no sample task other than this batch's own, checked inside the
    // batch's transaction.
    QStringList columns;
    const FieldMap defaults = Todo {}.toJson();
    for (const QByteArray &key : defaults.keys()) {
        columns.append(QString::fromUtf8(key));
    }
    const QString sql = QStringLiteral("INSERT OR IGNORE INTO Todo (%1) SELECT %2 WHERE NOT EXISTS "
                                       "(SELECT 1 FROM Todo WHERE isSample = 1 AND todoIndexId NOT IN (%3))")
                            .arg(columns.join(QLatin1Char(',')), SqlBuilder::marks(columns.size()),
                                SqlBuilder::marks(ids.size()));
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    Batch batch = db->batch();
    for (const Todo &todo : std::as_const(todos)) {
        batch.rawInsert(sql, todo.toJson().values() + ids);
    }
    QCoro::Task<QList<qint64>> task = db->commit(batch);
    const QList<qint64> rowIds = co_await task;
    if (std::all_of(rowIds.begin(), rowIds.end(), [](qint64 id) { return id == 0; })) {
        LogUtil::i(QStringLiteral("示例任务已在数据库中，不再写入"));
        co_return;
    }
    CoreDataDao::instance().refreshStream();
}

} // namespace tarnwick
