#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/categories/CategoryHooks.h"
#include "core/entry/TimeSource.h"
#include "core/model/Todo.h"

#include <QDateTime>
#include <QList>

#include <memory>
#include <optional>

namespace tarnwick {

// The one record the entry panel is building, for the whole run of the application: pages
// preset it before they open the panel, and its title, description and category survive a
// restart ("data_inputting_title", "data_inputting_content", "data_inputting_category").
//
// It also remembers where its date and time came from (TimeSource), so that a date picked by hand
// is never replaced by a phrase recognised in the title, and a phrase is never replaced by a
// page's preset:
//   hand-made choices are always applied and make the origin `manual`;
//   recognised dates and times are refused while the origin is `manual`;
//   presets are refused while the origin is `naturalLanguage`, and after a hand-made choice they
//   are written but the origin stays `manual`;
//   the clearing operations make it `none`.
// The last preset that carried a time of day is remembered, also when it was refused, and comes
// back when the recognised phrase disappears from the title.
class InputtingCoreDataNotifier : public Notifier<Todo>
{
    Q_OBJECT
public:
    static inline const QString kTitleKey = QStringLiteral("data_inputting_title");
    static inline const QString kContentKey = QStringLiteral("data_inputting_content");
    static inline const QString kCategoryKey = QStringLiteral("data_inputting_category");

    // Starts from the default record with the stored title, description and category.
    explicit InputtingCoreDataNotifier(ProviderContainer &container);

    // The record with every field at its default.
    static Todo defaultEntry();

    TimeSource timeSource() const { return m_timeSource; }
    std::optional<QDateTime> preselectedDateTime() const { return m_preselected; }

    // Replaces the record and stores its title, description and category; the origin stays.
    void setNewCoreData(const Todo &todo);
    // The same as a hand-made choice (the result of the time setting sheet).
    void setNewCoreDataManual(const Todo &todo);
    // Back to the default record, keeping the category (after saving, after a template).
    void clearCoreData();

    void setCategoryIndexId(const QString &categoryIndexId);
    // The category was deleted: when it is the pending one, the entry falls back to the inbox,
    // also after a restart.
    void forgetDeletedCategory(const QString &categoryIndexId);
    void setParentIndexId(const QString &parentIndexId);
    void setAssignedToUserId(qint64 userId);
    // Asks the entry panel to analyse the unchanged title again.
    void triggerTitleControllerRefresh();

    void setDateManual(const QDateTime &date);
    void setTimeManual(const QDateTime &time);
    void clearTimeManual();
    void clearDateAndTimeAndNotice();

    void setDateFromNLP(const QDateTime &date);
    // `notices`: the reminder the phrase named, if any; none keeps the reminders there are.
    void setTimeFromNLP(const QDateTime &time, std::optional<QList<qint64>> notices = std::nullopt);
    // The recognised phrase left the title: its date, time and reminders go, or the remembered
    // preset comes back.
    void clearNaturalLanguageDateTime();
    void clearNotice();

    void setDatePreselected(const QDateTime &date);
    void setDateTimePreselected(const QDateTime &dateTime);
    void setDateTime2(const QDateTime &end);

private:
    void store(const Todo &todo);
    // Forgets the reminders saved before a phrase set its own (the origin left `naturalLanguage`).
    void leaveRecognition(TimeSource next);

    ProviderContainer &m_container;
    TimeSource m_timeSource = TimeSource::none;
    std::optional<QDateTime> m_preselected;
    // The reminders as they were before a recognised phrase replaced them.
    std::optional<QString> m_noticesBeforePhrase;
};

// The pending entry of the entry panel.
inline const Provider<InputtingCoreDataNotifier> inputtingCoreDataProvider { [](ProviderContainer &c) {
    return std::make_unique<InputtingCoreDataNotifier>(c);
} };

// The process-wide container's pending entry.
inline InputtingCoreDataNotifier &inputtingCoreData()
{
    return globalProviderContainer().read(inputtingCoreDataProvider);
}

// Lets the category side reach the pending entry of the process-wide container: the list view's
// category becomes the pending one, and a deleted category is forgotten.
void installPendingEntryCategoryHooks(CategoryHooks &hooks);

// Raised by one to make the entry panel analyse the unchanged title again.
inline const Provider<Notifier<qint64>> titleControllerRefreshTriggerProvider { [](ProviderContainer &) {
    return std::make_unique<Notifier<qint64>>(0);
} };

// True while the title holds a recognised time phrase (the toolbar then offers to dismiss it).
inline const Provider<Notifier<bool>> showInputDateTimeCloseButtonProvider { [](ProviderContainer &) {
    return std::make_unique<Notifier<bool>>(false);
} };

} // namespace tarnwick
