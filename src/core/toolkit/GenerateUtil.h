#pragma once

#include <QColor>
#include <QString>

class QRandomGenerator;

namespace tarnwick {

// Identifiers, order steps, random colours and digests that every record service shares.
// Stateless; nothing here writes anything.
class GenerateUtil
{
public:
    // A new text id for a record: the signed-in account's id from the settings ("userId", -1 when
    // absent or signed out), "_", the current epoch milliseconds, "_" and 10 characters drawn from
    // the digits and the Latin letters of both cases, e.g. "-1_1735689600000_x7Kq02LmZa".
    // The characters come from the system's cryptographic random source, so ids made in the same
    // millisecond on two devices do not collide in practice. Cannot fail.
    static QString generateIndexId();

    // `count` characters drawn independently from the 62 digits and Latin letters; empty for a
    // count of 0 or less.
    static QString generateRandomStr(int count);

    // The spacing step between manual order keys: a random integer from 10000 to 19999.
    static qint64 generateTrendDelta();

    // The MD5 digest of the text's UTF-8 bytes as 32 lower-case hex digits.
    static QString generateMd5(const QString &text);

    // A random colour of random hue with chroma 50 and tone 50 (HCT), as 8 lower-case hex digits
    // of its ARGB value ("ff3c9566").
    static QString generateCategoryColorStr();
    // The opaque colour of a fresh generateCategoryColorStr().
    static QColor generateCategoryColor();
    // Where the random choices of what is shown are drawn from (colours, hints, a chart's first
    // colour): the process's own generator unless `drawRandomFrom` gave another.
    static QRandomGenerator *random();
    // Draws them from `generator` (not owned) instead; nullptr goes back to the process's own.
    // For pictures that must come out the same every time.
    static void drawRandomFrom(QRandomGenerator *generator);
};

} // namespace tarnwick
