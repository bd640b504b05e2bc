/*
 * Decodes one FieldValue into a record field, with an overload of decodeInto per field type.
 * Integers and record ids share integerOf, which also accepts doubles that fit; a kind that does
 * not match ends in a RecordDecodeError naming record and field.
 */
#include "core/model/Record.h"

#include <cmath>

namespace tarnwick::recorddetail {

namespace {

[[noreturn]] void fail(QLatin1StringView record, QLatin1StringView field, QLatin1StringView expected,
                       const FieldValue &value)
{
    throw RecordDecodeError(record, field,
                            QLatin1StringView("expected ") + expected + QLatin1StringView(", got ") + value.kindName());
}

// 2^63: the first double above the 64-bit range (every double below it converts exactly).
constexpr double kTwoTo63 = 9223372036854775808.0;

qint64 integerOf(const FieldValue &value, QLatin1StringView record, QLatin1StringView field)
{
    if (value.isInteger())
        return value.integer();
    if (value.isDouble()) {
        // Fractions are cut toward zero: 3.9 gives 3 and -3.9 gives -3.
        const double truncated = std::trunc(value.real());
        // This has to precede the range test: NaN compares false on both sides and would reach the
        // cast.
        if (!std::isfinite(truncated))
            fail(record, field, QLatin1StringView("a finite number"), value);
        // The bounds differ because -2^63 is a valid qint64 while 2^63 is one too many.
        if (truncated < -kTwoTo63 || truncated >= kTwoTo63) {
            throw RecordDecodeError(record, field,
                                    QLatin1StringView("number ") + value.toDebugString()
                                        + QLatin1StringView(" does not fit in 64 bits"));
        }
        return qint64(truncated);
    }
    fail(record, field, QLatin1StringView("an integer"), value);
}

} // namespace

void decodeInto(qint64 &out, const FieldValue &value, QLatin1StringView record, QLatin1StringView field)
{
    // Null leaves `out` untouched, so the field keeps the value it had before decoding.
    if (!value.isNull())
        out = integerOf(value, record, field);
}

void decodeInto(QString &out, const FieldValue &value, QLatin1StringView record, QLatin1StringView field)
{
    // Numbers are not turned into text; they fail, while null again keeps the current value.
    if (value.isText())
        out = value.text();
    else if (!value.isNull())
        fail(record, field, QLatin1StringView("text"), value);
}

void decodeInto(RecordId &out, const FieldValue &value, QLatin1StringView record, QLatin1StringView field)
{
    // Unlike the other overloads, null is a value here and clears an id already set.
    if (value.isNull())
        out = std::nullopt;
    else
        out = integerOf(value, record, field);
}

} // namespace tarnwick::recorddetail
