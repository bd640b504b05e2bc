#include "core/db/InitData.h"

#include "core/db/CoreDataDao.h"
#include "core/toolkit/GenerateUtil.h"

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
    for (const Sample &s : samples) {
        todos.append(Todo { .todoIndexId = GenerateUtil::generateIndexId(),
            .importantLevel = s.importantLevel,
            .trend = s.trend,
            .title = QString::fromUtf16(s.title),
            .content = QString::fromUtf16(s.content),
            .isSample = 1 });
    }
    QCoro::Task<void> task = CoreDataDao::instance().insertList(std::move(todos));
    co_await task;
}

} // namespace tarnwick
