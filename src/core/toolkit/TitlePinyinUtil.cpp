#include "core/toolkit/TitlePinyinUtil.h"

#include "core/base/LogUtil.h"

#include <QHash>
#include <QMutex>

#include <unicode/translit.h>
#include <unicode/uscript.h>

#include <memory>

namespace tarnwick {

namespace {

// The one transform of the process and a bounded memo of converted titles. ICU transliterators
// are not safe for concurrent use, so both live behind one lock.
class PinyinConverter
{
public:
    static PinyinConverter &instance()
    {
        static PinyinConverter converter;
        return converter;
    }

    QString keyOf(const QString &trimmedTitle)
    {
        QMutexLocker lock(&m_mutex);
        if (auto it = m_memo.constFind(trimmedTitle); it != m_memo.constEnd()) {
            return *it;
        }
        QString key = convert(trimmedTitle).toLower();
        // Lists rebuild on every change, so the same titles come back again and again; a full
        // memo is simply started afresh rather than aged entry by entry.
        if (m_memo.size() >= kMemoLimit) {
            m_memo.clear();
        }
        m_memo.insert(trimmedTitle, key);
        return key;
    }

private:
    static constexpr qsizetype kMemoLimit = 50000;

    PinyinConverter()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_transliterator.reset(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            m_transliterator.reset();
            LogUtil::e(QStringLiteral("拼音转换不可用: ") + QString::fromLatin1(u_errorName(status)));
        }
    }

    static bool isHan(char32_t codePoint)
    {
        UErrorCode status = U_ZERO_ERROR;
        return uscript_getScript(static_cast<UChar32>(codePoint), &status) == USCRIPT_HAN
            && U_SUCCESS(status);
    }

    // Only runs of Chinese characters go through the transform: applied to the whole title it
    // would also rewrite Chinese punctuation ("，" to ", ") and accented letters, which stay as
    // typed.
    QString convert(const QString &title) const
    {
        QString out;
        out.reserve(title.size() * 3);
        const QList<uint> codePoints = title.toUcs4();
        QList<uint> run;
        const auto flush = [&] {
            if (!run.isEmpty()) {
                out += pinyinOfRun(
                    QString::fromUcs4(reinterpret_cast<const char32_t *>(run.constData()), run.size()));
                run.clear();
            }
        };
        for (uint codePoint : codePoints) {
            if (isHan(codePoint)) {
                run.append(codePoint);
                continue;
            }
            flush();
            out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&codePoint), 1);
        }
        flush();
        return out;
    }

    // The transform writes one syllable per character separated by blanks; only the Latin
    // letters are kept, so syllables join and characters it could not read vanish.
    QString pinyinOfRun(const QString &run) const
    {
        if (!m_transliterator) {
            return QString();
        }
        icu::UnicodeString text(
            reinterpret_cast<const UChar *>(run.utf16()), static_cast<int32_t>(run.size()));
        m_transliterator->transliterate(text);
        QString result;
        result.reserve(text.length());
        for (int32_t i = 0; i < text.length(); ++i) {
            const char16_t unit = text.charAt(i);
            if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z')) {
                result += QChar(unit);
            }
        }
        return result;
    }

    QMutex m_mutex;
    std::unique_ptr<icu::Transliterator> m_transliterator;
    QHash<QString, QString> m_memo;
};

} // namespace

QString TitlePinyinUtil::buildPinyinKey(const QString &title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty()) {
        return QString();
    }
    return PinyinConverter::instance().keyOf(trimmed);
}

QString TitlePinyinUtil::buildInitial(const QString &title)
{
    const QString key = buildPinyinKey(title);
    if (key.isEmpty()) {
        return QStringLiteral("#");
    }
    const QChar first = key.at(0);
    if ((first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z')) {
        return QString(first.toUpper());
    }
    return QStringLiteral("#");
}

} // namespace tarnwick
