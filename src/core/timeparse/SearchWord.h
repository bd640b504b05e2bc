#pragma once

#include "core/timeparse/KeyChars.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace tarnwick {

// A fixed word of the recogniser with its key characters, worked out once.
struct SearchWord
{
    explicit SearchWord(QStringView word)
        : text(word.toString())
        , keys(KeyChars::of(word))
    {
        for (const QChar c : word) {
            const int key = KeyChars::indexOf(c.unicode());
            if (key <= 0) { // not a key character, or a digit (digits share one bit)
                keyIndexes.clear();
                break;
            }
            keyIndexes.push_back(key);
        }
    }

    QString text;
    quint64 keys;
    // The bit number of each character, when every character has a bit of its own; else empty.
    std::vector<int> keyIndexes;
};

} // namespace tarnwick
