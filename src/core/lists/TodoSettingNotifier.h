#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/lists/TodoSetting.h"

namespace tarnwick {

// Holds the list settings. The first value is loaded from the settings store: out-of-range
// values are repaired in memory (the store keeps them), the keys of the four settings that a
// fresh installation lacks (task and quadrant order, important levels, urgent days) are written,
// and the settings of older versions (the first quadrant's urgent-day choice and levels) are
// migrated once. Each setter replaces the value at once and then starts the write of its key.
class TodoSettingNotifier : public Notifier<TodoSetting>
{
public:
    TodoSettingNotifier();

    void saveOrderType(qint64 value);
    void saveNoteOrderType(qint64 value);
    void saveQuadrantOrderType(qint64 value);
    // Levels outside 0..2 and repeats are dropped; nothing is left → nothing changes.
    void saveQuadrantImportantLevels(QList<qint64> levels);
    // Ignored unless greater than 0.
    void saveQuadrantUrgentDays(qint64 days);
    // A mode outside 0..3 is stored as 0.
    void saveTimeDisplayMode(qint64 mode);
    void saveImportantTop(bool value);
    void saveShowComplete(bool value);
    void saveShowDeprecated(bool value);

    // The levels of a comma-separated text: integers 0..2, distinct, ascending; `fallback` when
    // none is left.
    static QList<qint64> parseImportantLevelsCsv(const QString &text, const QList<qint64> &fallback);
    static QString levelsCsv(const QList<qint64> &levels);

    static TodoSetting load();
};

inline const Provider<TodoSettingNotifier> todoSettingProvider { [](ProviderContainer &) {
    return std::make_unique<TodoSettingNotifier>();
} };

} // namespace tarnwick
