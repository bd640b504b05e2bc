#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick {

// The `subImages` of an item: a JSON array of image addresses in display order, "[]" when none.
class SubImagesCodec
{
public:
    // The addresses, duplicates and order kept, when the text is a bracketed JSON array of texts;
    // no images for anything else (empty, "null", a bare comma list, an array holding a number).
    static QStringList read(const QString &subImages);
    // The whole list as compact JSON; "[]" for none.
    static QString write(const QStringList &addresses);
};

} // namespace tarnwick
