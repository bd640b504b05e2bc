/*
 * Builds the fixed list of root categories that can be offered, and the ids given to those that
 * get created. offered() fills the list on its first call and hands every caller the same const
 * list, so a mark goes on a copy made with copyWith().
 */
#include "core/me/CategorySelect.h"

namespace tarnwick {

const QList<CategorySelect> &CategorySelect::offered()
{
    static const QList<CategorySelect> list = [] {
        const std::pair<const char16_t *, const char *> entries[]
            = { { u"工作", "work" }, { u"学习", "study" }, { u"生活", "life" }, { u"健康", "health" },
                  { u"读书", "read" }, { u"电影", "film" }, { u"旅行", "travel" }, { u"购物", "shopping" },
                  { u"备忘", "memo" }, { u"计划", "plan" }, { u"总结", "summary" } };
        QList<CategorySelect> out;
        for (const auto &[title, key] : entries) {
            CategorySelect c;
            c.category.title = QString::fromUtf16(title);
            c.key = QString::fromLatin1(key);
            // The key also names the icon, so "work" needs the resource ":/icons/ic_work.svg".
            c.iconAsset = QStringLiteral(":/icons/ic_") + c.key + QStringLiteral(".svg");
            out.append(c);
        }
        return out;
    }();
    return list;
}

// User 7 at 1000 ms with "abcdefghij" and "work" gives "7_1000_abcdefghij_work". The key must stay
// last, because WelcomeSamples::isSampleCategoryOf recognises a category by that ending.
QString CategorySelect::makeIndexId(qint64 userId, qint64 nowMs, const QString &random, const QString &key)
{
    return QString::number(userId) + u'_' + QString::number(nowMs) + u'_' + random + u'_' + key;
}

} // namespace tarnwick
