#pragma once

#include "core/model/Todo.h"
#include "core/toolkit/TitlePinyinUtil.h"

#include <QHash>

namespace tarnwick {

// The pinyin key and initial of each row's title, computed at most once per row for the
// duration of one sort or build (keyed by todoIndexId): the conversion is the costly step of
// the alphabetical orders.
class PinyinCache
{
public:
    const QString &keyOf(const Todo &t)
    {
        auto it = m_keys.constFind(t.todoIndexId);
        if (it == m_keys.constEnd()) {
            it = m_keys.insert(t.todoIndexId, TitlePinyinUtil::buildPinyinKey(t.title));
        }
        return *it;
    }
    // TitlePinyinUtil::buildInitial of the title, read from the cached key (the initial is the
    // key's first character upper-cased when it is a Latin letter, else "#").
    QChar initialOf(const Todo &t)
    {
        const QString &key = keyOf(t);
        const QChar first = key.isEmpty() ? QChar(u'#') : key.at(0);
        if ((first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z')) {
            return first.toUpper();
        }
        return QChar(u'#');
    }
    bool isHash(const Todo &t) { return initialOf(t) == u'#'; }
    // Titles whose initial is "#" after all others, then pinyin keys by code units: <0, 0, >0.
    int compareHashLast(const Todo &a, const Todo &b)
    {
        const bool ha = isHash(a);
        const bool hb = isHash(b);
        if (ha != hb) {
            return ha ? 1 : -1;
        }
        return QString::compare(keyOf(a), keyOf(b));
    }

private:
    QHash<QString, QString> m_keys;
};

} // namespace tarnwick
