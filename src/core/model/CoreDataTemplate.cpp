/*
 * Expands the record definitions of CoreDataTemplate and picks the title to display, with a fixed
 * fallback text.
 */
#include "core/model/CoreDataTemplate.h"

namespace tarnwick {

TARNWICK_RECORD_DEFINE(CoreDataTemplate)
TARNWICK_RECORD_DEFINE_MAP_FORM(CoreDataTemplate)
TARNWICK_RECORD_DEFINE_COPY(CoreDataTemplate, TARNWICK_CORE_DATA_TEMPLATE_FIELDS)

QString CoreDataTemplate::displayTitle() const
{
    const QString trimmedTitle = title.trimmed();
    // A title of only spaces trims to empty, so the name gets its turn.
    if (!trimmedTitle.isEmpty())
        return trimmedTitle;
    const QString trimmedName = name.trimmed();
    if (!trimmedName.isEmpty())
        return trimmedName;
    return QStringLiteral("未命名模板");
}

} // namespace tarnwick
