/*
 * Maps each time source to a fixed literal, so renaming an enumerator leaves its text as it was.
 */
#include "core/entry/TimeSource.h"

namespace tarnwick {

QString timeSourceText(TimeSource source)
{
    switch (source) {
    case TimeSource::none:
        return QStringLiteral("TimeSource.none");
    case TimeSource::manual:
        return QStringLiteral("TimeSource.manual");
    case TimeSource::naturalLanguage:
        return QStringLiteral("TimeSource.naturalLanguage");
    case TimeSource::preselected:
        return QStringLiteral("TimeSource.preselected");
    }
    // Reached only by a number that matches no enumerator; it reads as none.
    return QStringLiteral("TimeSource.none");
}

} // namespace tarnwick
