#pragma once

#include <QString>

namespace tarnwick {

// The keys of the alphabetical (A–Z) orders of titles.
//
// Chinese characters become their toneless pinyin through ICU's "Han-Latin; Latin-ASCII"
// transform (which also reads traditional characters and a few phrases, e.g. 重庆 chongqing
// beside 重要 zhongyao). The transform costs about 200 ms to create, so it is made once, on the
// first call, and shared; each conversion takes some tens of microseconds per character, so
// keys of recent titles are remembered. Safe to call from any thread.
class TitlePinyinUtil
{
public:
    // The trimmed title with every run of Chinese characters replaced by its pinyin, syllables
    // joined without separators, everything else copied unchanged, then lower-cased; empty for
    // a blank title. A Chinese character without any reading contributes nothing.
    // "  Hello 世界!" gives "hello shijie!".
    static QString buildPinyinKey(const QString &title);

    // The index letter of the title: the first character of its pinyin key, upper-cased, when it
    // is a Latin letter A–Z; "#" for anything else (digit, sign, emoji) and for an empty key.
    static QString buildInitial(const QString &title);
};

} // namespace tarnwick
