#include "core/model/RecordDecodeError.h"

namespace tarnwick {

RecordDecodeError::RecordDecodeError(QLatin1StringView record, QLatin1StringView field, const QString &problem)
    : std::runtime_error((QString(record) + QLatin1Char('.') + QString(field) + QLatin1String(": ") + problem)
                             .toStdString()),
      m_record(record), m_field(field), m_problem(problem)
{
}

} // namespace tarnwick
