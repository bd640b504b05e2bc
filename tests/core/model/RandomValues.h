#pragma once

#include "core/model/Record.h"

#include <limits>
#include <random>

namespace tarnwick::test {

// Seeded generator of field values for the property tests: reproducible runs, and values that
// reach the edges (64-bit extremes, empty and non-ASCII texts, absent ids).
class RandomValues
{
public:
    explicit RandomValues(quint64 seed) : m_rng(seed) {}

    qint64 integer()
    {
        switch (pick(6)) {
        case 0:
            return std::numeric_limits<qint64>::max();
        case 1:
            return std::numeric_limits<qint64>::min();
        case 2:
            return qint64(pick(3)) - 1;
        default:
            return qint64(m_rng());
        }
    }

    QString text()
    {
        static const char16_t alphabet[] = u"ab Z09[]{},\"\\任务待办\t\n😀";
        const int n = pick(8) == 0 ? 0 : int(pick(12));
        QString s;
        for (int i = 0; i < n; ++i) {
            const auto c = alphabet[pick(std::size(alphabet) - 1)];
            if (QChar::isSurrogate(c)) {
                s += QStringLiteral("😀");
            } else {
                s += QChar(c);
            }
        }
        return s;
    }

    double real()
    {
        switch (pick(5)) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return pick(2) ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
        case 2:
            return pick(2) ? 1e19 : -1e19; // beyond 64 bits
        default:
            return std::uniform_real_distribution<double>(-1e6, 1e6)(m_rng);
        }
    }

    // A value of any kind, the kinds equally likely.
    FieldValue anyValue()
    {
        switch (pick(5)) {
        case 0:
            return {};
        case 1:
            return integer();
        case 2:
            return real();
        case 3:
            return text();
        default:
            return FieldValue::other(QLatin1StringView("a boolean"));
        }
    }

    void fill(qint64 &out) { out = integer(); }
    void fill(QString &out) { out = text(); }
    void fill(RecordId &out) { out = pick(3) == 0 ? RecordId() : RecordId(integer()); }

    // A record with every field random.
    template <typename R> R record()
    {
        R r;
        R::visitFields([&](QLatin1StringView, auto member) { fill(r.*member); });
        return r;
    }

    quint64 pick(quint64 n) { return m_rng() % n; }

private:
    std::mt19937_64 m_rng;
};

} // namespace tarnwick::test
