#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

#include <QList>

namespace tarnwick {

// The focus timer's settings, one settings key per field.
struct TomatoSettingState
{
    static inline const QString kWorkLength = QStringLiteral("tomato_work_length");
    static inline const QString kRestLength = QStringLiteral("tomato_rest_length");
    static inline const QString kKeepLight = QStringLiteral("tomato_keep_light");
    static inline const QString kRingWhenFinish = QStringLiteral("tomato_ring_when_finish");
    static inline const QString kShakeWhenFinish = QStringLiteral("tomato_shake_when_finish");

    // The lengths offered, in minutes.
    static const QList<qint64> &workLengthChoices();
    static const QList<qint64> &restLengthChoices();

    qint64 tomatoWorkLength = 25; // minutes
    qint64 tomatoRestLength = 5; // minutes
    bool tomatoKeepLight = true; // nothing reads it on the desktop
    bool tomatoRingWhenFinish = true;
    bool tomatoShakeWhenFinish = true; // the desktop has no vibration

    bool operator==(const TomatoSettingState &) const = default;

    // The stored settings. A stored length that is not one of the offered choices (a 0 from a
    // damaged file would make the count-down flip between work and rest every second) reads as
    // the default.
    static TomatoSettingState load();
};

// Holds the timer settings; each save replaces the record and writes that one key.
class TomatoSettingNotifier : public Notifier<TomatoSettingState>
{
public:
    TomatoSettingNotifier()
        : Notifier<TomatoSettingState>(TomatoSettingState::load())
    {
    }
    // Lengths outside the choices are refused (the value stays).
    void saveTomatoWorkLength(qint64 minutes);
    void saveTomatoRestLength(qint64 minutes);
    void saveTomatoKeepLight(bool value);
    void saveTomatoRingWhenFinish(bool value);
    void saveTomatoShakeWhenFinish(bool value);

private:
    template <typename T> void saveField(T TomatoSettingState::*field, const QString &key, T value)
    {
        update([field, value](TomatoSettingState s) {
            s.*field = value;
            return s;
        });
        SpUtil::saveData<T>(key, value);
    }
};

inline const Provider<TomatoSettingNotifier> tomatoSettingProvider { [](ProviderContainer &) {
    return std::make_unique<TomatoSettingNotifier>();
} };

} // namespace tarnwick
