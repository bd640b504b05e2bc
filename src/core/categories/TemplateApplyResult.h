#pragma once

#include <QMetaType>
#include <QString>

namespace tarnwick {

// What the template page closes with after a template was applied: the new item's id and kind
// (1 task, 2 memo, 3 note).
struct TemplateApplyResult
{
    QString todoIndexId;
    qint64 type = 1;
    bool operator==(const TemplateApplyResult &) const = default;
};

} // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::TemplateApplyResult)
