/*
 * Serves the interface texts and picks the toolkit's locale. The two are independent: t() yields
 * the one table, whatever resolve() returns.
 */
#include "core/shell/Translations.h"

#include "core/base/LogUtil.h"

namespace tarnwick {

// The parameter is unnamed because one table serves both locales; being static, it is built once,
// and references to it stay valid.
const Translations &Translations::buildSync(AppLocale)
{
    static const Translations zhCn;
    return zhCn;
}

const Translations &t()
{
    return Translations::buildSync(AppLocale::zhCn);
}

QList<QLocale> AppLocaleUtils::supportedLocales()
{
    return { QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China),
        QLocale(QLocale::English) };
}

QLocale AppLocaleUtils::resolve(const std::optional<QLocale> &system, const QList<QLocale> &supported)
{
    QStringList names;
    for (const QLocale &l : supported) {
        names << l.bcp47Name();
    }
    LogUtil::d(QStringLiteral("locale: ") + (system ? system->name() : QStringLiteral("null"))
        + QStringLiteral(", supportLocales: [") + names.join(QStringLiteral(", ")) + u']');
    if (supported.isEmpty()) {
        return QLocale::c();
    }
    if (!system) {
        return supported.first();
    }
    // QLocale keeps languages and territories in their current canonical form.
    for (const QLocale &l : supported) {
        if (l.language() == system->language() && l.territory() == system->territory()) {
            return l;
        }
    }
    // Language alone: zh_TW gets the Chinese entry and en_GB the English one, while fr matches
    // neither and falls to the first.
    for (const QLocale &l : supported) {
        if (l.language() == system->language()) {
            return l;
        }
    }
    return supported.first();
}

} // namespace tarnwick
