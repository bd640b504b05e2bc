/*
 * Turns a logged description into display text: "Exception: Code expired" gives "Code expired",
 * and "Exception:" alone gives `whenEmpty`.
 */
#include "core/net/ErrorText.h"

namespace tarnwick {

QString ErrorText::forUser(const QString &description, const QString &whenEmpty)
{
    static const QString kKind = QStringLiteral("Exception:");
    QString text = description.trimmed();
    if (text.startsWith(kKind)) {
        text = text.mid(kKind.size()).trimmed();
    }
    return text.isEmpty() ? whenEmpty : text;
}

} // namespace tarnwick
