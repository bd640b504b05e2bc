#include "core/toolkit/GenerateUtil.h"

#include "core/base/Clock.h"
#include "core/base/SpUtil.h"
#include "core/shell/Hct.h"

#include <QRandomGenerator>

namespace tarnwick {

QString GenerateUtil::generateIndexId()
{
    static constexpr char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr int alphabetSize = sizeof(alphabet) - 1;
    static_assert(alphabetSize == 62);

    QString id = QString::number(SpUtil::getInt(QStringLiteral("userId"), -1));
    id += QLatin1Char('_');
    id += QString::number(Clock::instance().nowMs());
    id += QLatin1Char('_');
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < 10; ++i)
        id += QLatin1Char(alphabet[random->bounded(alphabetSize)]);
    return id;
}

QString GenerateUtil::generateCategoryColorStr()
{
    const double hue = QRandomGenerator::global()->bounded(360.0);
    return QStringLiteral("%1").arg(Hct::from(hue, 50, 50).toArgb(), 8, 16, QLatin1Char('0'));
}

qint64 GenerateUtil::generateTrendDelta()
{
    return QRandomGenerator::global()->bounded(10000, 20000);
}

} // namespace tarnwick
