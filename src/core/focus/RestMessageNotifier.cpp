/*
 * Supplies the rest hints and draws one of them by index, at construction and on request.
 */
#include "core/focus/RestMessageNotifier.h"

#include "core/toolkit/GenerateUtil.h"

#include <QRandomGenerator>

namespace tarnwick {

const QList<RestMessageState> &RestMessageState::all()
{
    // Built once at the first call and kept for the program's run, so the returned reference stays
    // valid.
    static const QList<RestMessageState> hints {
        { QStringLiteral("休息"), QStringLiteral("站起来走走，能改善大脑供血，提高工作效率"),
            QStringLiteral("walk") },
        { QStringLiteral("休息"), QStringLiteral("喝口水休息一下，每天8杯水，喝喝更健康"),
            QStringLiteral("water") },
    };
    return hints;
}

// bounded(2) yields 0 or 1; this bound and the one in `random` must follow the length of the list.
RestMessageNotifier::RestMessageNotifier()
    : Notifier<RestMessageState>(RestMessageState::all().at(GenerateUtil::random()->bounded(2)))
{
}

void RestMessageNotifier::random()
{
    set(RestMessageState::all().at(GenerateUtil::random()->bounded(2)));
}

} // namespace tarnwick
