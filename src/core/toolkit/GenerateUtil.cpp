/*
 * Makes record ids, order steps, digests and category colours. Ids draw on the system's random
 * source and order steps on the process-wide generator, while colours go through random(), the one
 * source that drawRandomFrom can replace. That replacement is a single pointer shared by the whole
 * process.
 */
#include "core/toolkit/GenerateUtil.h"

#include "core/base/Clock.h"
#include "core/base/SpUtil.h"
#include "core/shell/Hct.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace tarnwick {

namespace {
// Digits first, then the letters in keyboard order: the alphabet other clients of the same
// account draw from, so ids look alike whichever device made them.
constexpr char kAlphabet[] = "1234567890qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM";
// Leaves out the string's terminating NUL. As bounded() excludes its limit, indexes run from 0 to
// 61 and never reach it.
constexpr int kAlphabetSize = sizeof(kAlphabet) - 1;
static_assert(kAlphabetSize == 62);

// Returns a reference to the pointer itself, so that drawRandomFrom can assign through it.
QRandomGenerator *&givenGenerator()
{
    static QRandomGenerator *generator = nullptr;
    return generator;
}
} // namespace

QString GenerateUtil::generateIndexId()
{
    QString id = QString::number(SpUtil::getInt(QStringLiteral("userId"), -1));
    id += QLatin1Char('_');
    id += QString::number(Clock::instance().nowMs());
    id += QLatin1Char('_');
    id += generateRandomStr(10);
    return id;
}

QString GenerateUtil::generateRandomStr(int count)
{
    QString text;
    if (count <= 0) {
        return text;
    }
    text.reserve(count);
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < count; ++i) {
        text += QLatin1Char(kAlphabet[random->bounded(kAlphabetSize)]);
    }
    return text;
}

qint64 GenerateUtil::generateTrendDelta()
{
    return QRandomGenerator::global()->bounded(10000, 20000);
}

QString GenerateUtil::generateMd5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString GenerateUtil::generateCategoryColorStr()
{
    const double hue = random()->bounded(360.0);
    // Padding to 8 digits with zeros keeps the fixed width that the hex form promises.
    return QStringLiteral("%1").arg(Hct::from(hue, 50, 50).toArgb(), 8, 16, QLatin1Char('0'));
}

QColor GenerateUtil::generateCategoryColor()
{
    // Parses the hex text back, so both forms share one colour rule: "ff3c9566" becomes red 60,
    // green 149, blue 102. The alpha byte is dropped, as fromRgb makes an opaque colour by
    // default.
    const QRgb argb = generateCategoryColorStr().toUInt(nullptr, 16);
    return QColor::fromRgb(qRed(argb), qGreen(argb), qBlue(argb));
}

QRandomGenerator *GenerateUtil::random()
{
    return givenGenerator() ? givenGenerator() : QRandomGenerator::global();
}

void GenerateUtil::drawRandomFrom(QRandomGenerator *generator)
{
    // Only the pointer is kept: the generator must outlive its use here, or be replaced with
    // nullptr before it is destroyed.
    givenGenerator() = generator;
}

} // namespace tarnwick
