#pragma once

#include <QLatin1StringView>
#include <QString>

#include <array>
#include <concepts>
#include <optional>
#include <type_traits>

namespace tarnwick {

// Enumerations whose values are written into records as numbers. Each value has a position (its
// index in declaration order), a name and a stored number; the enum's underlying value is the
// stored number, so `storedNumber(CoreDataType::memo)` is 2.
//
// An enumeration opts in by specialising EnumInfo with its type name and its values in
// declaration order:
//
//   enum class RepeatEndMode : qint64 { none = 0, count = 1, date = 2 };
//   template <> struct EnumInfo<RepeatEndMode> {
//       static constexpr QLatin1StringView typeName{"RepeatEndMode"};
//       static constexpr std::array<EnumEntry<RepeatEndMode>, 3> entries{{ ... }};
//   };
template <typename E> struct EnumInfo;

template <typename E> struct EnumEntry
{
    E value;
    QLatin1StringView name;
    // The label the editors and views show for the value; nullptr where none is shown.
    const char16_t *label = nullptr;
};

template <typename E>
concept StoredEnumeration = std::is_enum_v<E> && requires {
    { EnumInfo<E>::typeName } -> std::convertible_to<QLatin1StringView>;
    EnumInfo<E>::entries;
};

template <StoredEnumeration E> constexpr qint64 storedNumber(E value)
{
    return qint64(value);
}

// Position in declaration order; -1 for a value that is not declared.
template <StoredEnumeration E> constexpr int enumPosition(E value)
{
    const auto &entries = EnumInfo<E>::entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].value == value)
            return int(i);
    }
    return -1;
}

template <StoredEnumeration E> constexpr QLatin1StringView enumName(E value)
{
    const int position = enumPosition(value);
    return position < 0 ? QLatin1StringView() : EnumInfo<E>::entries[std::size_t(position)].name;
}

// "CoreDataType.todo": the type name, "." and the value's name. Settings keys are built from it,
// so it must never change for a value.
template <StoredEnumeration E> QString enumToString(E value)
{
    return QString(EnumInfo<E>::typeName) + QLatin1Char('.') + QString(enumName(value));
}

// The label shown for the value, empty when the enumeration has none.
template <StoredEnumeration E> QString enumLabel(E value)
{
    const int position = enumPosition(value);
    if (position < 0)
        return {};
    const char16_t *label = EnumInfo<E>::entries[std::size_t(position)].label;
    return label ? QString::fromUtf16(label) : QString();
}

// The value whose stored number is `number`; nothing when no value has it.
template <StoredEnumeration E> constexpr std::optional<E> enumFromStored(qint64 number)
{
    for (const auto &entry : EnumInfo<E>::entries) {
        if (storedNumber(entry.value) == number)
            return entry.value;
    }
    return std::nullopt;
}

// As enumFromStored, with `fallback` for a number that names no value (a row written by a newer
// version, a damaged row): editors show the fallback rather than nothing.
template <StoredEnumeration E> constexpr E enumFromStoredOr(qint64 number, E fallback)
{
    return enumFromStored<E>(number).value_or(fallback);
}

template <StoredEnumeration E> constexpr const auto &enumEntries()
{
    return EnumInfo<E>::entries;
}

} // namespace tarnwick
