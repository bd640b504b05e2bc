/*
 * Loads the list settings from the key-value store and writes each change back to it. The
 * constructor takes its initial value from load(), which replaces unusable numbers, fills in
 * defaults and carries settings over from older keys. From then on the save methods copy the
 * current value with one field changed, set it, and store that field under its own key. Levels and
 * day counts are checked both on loading and on saving.
 */
#include "core/lists/TodoSettingNotifier.h"

#include "core/base/SpUtil.h"
#include "core/lists/QuadrantTaskSortMode.h"
#include "core/lists/TodoListSortMode.h"

#include <algorithm>

namespace tarnwick {

namespace {

// These names are what is on disk: a renamed key makes the stored setting look absent.
const QString kOrderType = QStringLiteral("todo_order_type");
const QString kNoteOrderType = QStringLiteral("note_order_type");
const QString kQuadrantOrderType = QStringLiteral("quadrant_order_type");
const QString kImportantLevels = QStringLiteral("quadrant_important_levels");
const QString kUrgentDays = QStringLiteral("quadrant_urgent_days");
const QString kImportantTop = QStringLiteral("todo_important_top");
const QString kShowComplete = QStringLiteral("todo_show_complete");
const QString kShowDeprecated = QStringLiteral("todo_show_deprecated");
const QString kTimeDisplayMode = QStringLiteral("todo_time_display_mode");
const QString kSubTodoFlatten = QStringLiteral("sub_todo_flatten");
// The three legacy keys are read only while the key that replaced them is missing, and are not
// written here.
const QString kLegacyUrgentChoice = QStringLiteral("quadrant_1_urgent_days");
const QString kLegacyCustomDays = QStringLiteral("quadrant_1_custom_days");
const QString kLegacyLevels = QStringLiteral("quadrant_1_important_level_levels");

// A lookup that gives no answer counts as a missing key.
bool has(const QString &key) { return SpUtil::contains(key).value_or(false); }

// Keeps levels 0 to 2, each once and ascending: {2, 5, 1, 2} becomes {1, 2}. The result can be
// empty, which the callers have to handle.
QList<qint64> normalisedLevels(const QList<qint64> &levels)
{
    QList<qint64> out;
    for (qint64 level : levels) {
        if (level >= 0 && level <= 2 && !out.contains(level)) {
            out.append(level);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

qint64 loadOrderType()
{
    if (!has(kOrderType)) {
        SpUtil::saveData<qint64>(kOrderType, 1);
        return 1;
    }
    // A stored number that names no mode, such as 9, is read as 1 (time); the store itself is not
    // corrected.
    return static_cast<qint64>(todoListSortModeFromValue(SpUtil::getInt(kOrderType, 1)));
}

qint64 loadQuadrantOrderType()
{
    if (!has(kQuadrantOrderType)) {
        SpUtil::saveData<qint64>(kQuadrantOrderType, 1);
        return 1;
    }
    return static_cast<qint64>(quadrantTaskSortModeFromValue(SpUtil::getInt(kQuadrantOrderType, 1)));
}

// Looks under the current key, then the legacy one, then falls back to {1, 2}. What the last two
// steps find is stored under the current key, so later loads stop at the first step.
QList<qint64> loadImportantLevels()
{
    if (has(kImportantLevels)) {
        return TodoSettingNotifier::parseImportantLevelsCsv(SpUtil::getString(kImportantLevels, {}), { 1, 2 });
    }
    QList<qint64> levels;
    if (has(kLegacyLevels)) {
        // The empty fallback lets the check below tell that the old text held no usable level.
        levels = TodoSettingNotifier::parseImportantLevelsCsv(SpUtil::getString(kLegacyLevels, {}), {});
    }
    if (levels.isEmpty()) {
        levels = { 1, 2 };
    }
    SpUtil::saveData<QString>(kImportantLevels, TodoSettingNotifier::levelsCsv(levels));
    return levels;
}

// Translates the older setting, a numbered choice, into a count of days. Without a stored choice,
// or with an unknown number, the result is 3.
qint64 legacyUrgentDays()
{
    if (!has(kLegacyUrgentChoice)) {
        return 3;
    }
    switch (SpUtil::getInt(kLegacyUrgentChoice, 1)) {
    case 0:
        return 1;
    case 1:
        return 3;
    case 2:
        return 5;
    case 3:
    case 6:
        return 7;
    case 4:
        return 14;
    case 5:
        return 30;
    // This choice points to a day count kept under a key of its own; a count below 1 is replaced
    // by 7.
    case 7: {
        const qint64 custom = SpUtil::getInt(kLegacyCustomDays, 7);
        return custom >= 1 ? custom : 7;
    }
    default:
        return 3;
    }
}

qint64 loadUrgentDays()
{
    if (has(kUrgentDays)) {
        const qint64 days = SpUtil::getInt(kUrgentDays, 3);
        // A stored 0 or negative count reads as 3, which keeps the field at 1 or more.
        return days <= 0 ? 3 : days;
    }
    const qint64 days = legacyUrgentDays();
    // Stored under the current key, so the older choice is translated once and later edits are not
    // overridden by it.
    SpUtil::saveData<qint64>(kUrgentDays, days);
    return days;
}

} // namespace

TodoSetting TodoSettingNotifier::load()
{
    TodoSetting s;
    s.orderType = loadOrderType();
    s.noteOrderType = SpUtil::getInt(kNoteOrderType, 0);
    s.quadrantOrderType = loadQuadrantOrderType();
    s.quadrantImportantLevels = loadImportantLevels();
    s.quadrantUrgentDays = loadUrgentDays();
    s.importantTop = SpUtil::getBool(kImportantTop, true);
    s.showComplete = SpUtil::getBool(kShowComplete, true);
    s.showDeprecated = SpUtil::getBool(kShowDeprecated, true);
    s.subTodoFlatten = SpUtil::getBool(kSubTodoFlatten, true);
    const qint64 mode = SpUtil::getInt(kTimeDisplayMode, 0);
    // Modes outside 0 to 3 read as 0, so a stored 4 means adaptive.
    s.timeDisplayMode = mode < 0 || mode > 3 ? 0 : mode;
    return s;
}

TodoSettingNotifier::TodoSettingNotifier()
    : Notifier<TodoSetting>(load())
{
}

// Pieces that are not numbers are skipped, then the rest is normalised: "2, x,1,7" gives {1, 2}.
// Empty text splits into one empty piece, which is no number, so the fallback is returned, exactly
// as passed in.
QList<qint64> TodoSettingNotifier::parseImportantLevelsCsv(const QString &text, const QList<qint64> &fallback)
{
    QList<qint64> levels;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 level = piece.trimmed().toLongLong(&ok);
        if (ok) {
            levels.append(level);
        }
    }
    levels = normalisedLevels(levels);
    return levels.isEmpty() ? fallback : levels;
}

// Writes the form that parseImportantLevelsCsv() reads back: {1, 2} becomes "1,2".
QString TodoSettingNotifier::levelsCsv(const QList<qint64> &levels)
{
    QStringList parts;
    for (qint64 level : levels) {
        parts.append(QString::number(level));
    }
    return parts.join(QLatin1Char(','));
}

// The parameter hides the value() method, which is why the current settings are reached through
// this.
void TodoSettingNotifier::saveOrderType(qint64 value)
{
    set(this->value().copyWith({ .orderType = value }));
    SpUtil::saveData<qint64>(kOrderType, value);
}

void TodoSettingNotifier::saveNoteOrderType(qint64 value)
{
    set(this->value().copyWith({ .noteOrderType = value }));
    SpUtil::saveData<qint64>(kNoteOrderType, value);
}

void TodoSettingNotifier::saveQuadrantOrderType(qint64 value)
{
    set(this->value().copyWith({ .quadrantOrderType = value }));
    SpUtil::saveData<qint64>(kQuadrantOrderType, value);
}

// Levels are normalised before use, and a list with none left is ignored: {5} keeps the previous
// levels, so the field is never emptied.
void TodoSettingNotifier::saveQuadrantImportantLevels(QList<qint64> levels)
{
    levels = normalisedLevels(levels);
    if (levels.isEmpty()) {
        return;
    }
    set(value().copyWith({ .quadrantImportantLevels = levels }));
    SpUtil::saveData<QString>(kImportantLevels, levelsCsv(levels));
}

// A count below 1 is ignored and the previous one stays, both in memory and in the store.
void TodoSettingNotifier::saveQuadrantUrgentDays(qint64 days)
{
    if (days <= 0) {
        return;
    }
    set(value().copyWith({ .quadrantUrgentDays = days }));
    SpUtil::saveData<qint64>(kUrgentDays, days);
}

// Unlike the two methods above, an invalid number is not refused but saved as 0.
void TodoSettingNotifier::saveTimeDisplayMode(qint64 mode)
{
    if (mode < 0 || mode > 3) {
        mode = 0;
    }
    set(value().copyWith({ .timeDisplayMode = mode }));
    SpUtil::saveData<qint64>(kTimeDisplayMode, mode);
}

void TodoSettingNotifier::saveImportantTop(bool v)
{
    set(value().copyWith({ .importantTop = v }));
    SpUtil::saveData<bool>(kImportantTop, v);
}

// This flag and the two beside it are part of the key built by streamKeyOf(), so a change reaches
// the grouped list as well.
void TodoSettingNotifier::saveShowComplete(bool v)
{
    set(value().copyWith({ .showComplete = v }));
    SpUtil::saveData<bool>(kShowComplete, v);
}

void TodoSettingNotifier::saveShowDeprecated(bool v)
{
    set(value().copyWith({ .showDeprecated = v }));
    SpUtil::saveData<bool>(kShowDeprecated, v);
}

} // namespace tarnwick
