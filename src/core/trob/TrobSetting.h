#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

#include <QString>

#include <optional>

namespace tarnwick {

// The board's options: which tip the tips card shows, whether the card opens with the board,
// and which period tabs are shown. Each field is kept under its own key in the settings store.
struct TrobSetting
{
    qint64 todayKnowledgeIndex = 0; // 0 .. TrobTips::kCount - 1
    bool showKnowledge = true;
    bool showDayTrob = true;
    bool showWeekTrob = true;
    bool showMonthTrob = true;
    bool showSeasonTrob = false;
    bool showYearTrob = true;
    bool showLifeTrob = false;

    struct Changes
    {
        std::optional<qint64> todayKnowledgeIndex = std::nullopt;
        std::optional<bool> showKnowledge = std::nullopt;
        std::optional<bool> showDayTrob = std::nullopt;
        std::optional<bool> showWeekTrob = std::nullopt;
        std::optional<bool> showMonthTrob = std::nullopt;
        std::optional<bool> showSeasonTrob = std::nullopt;
        std::optional<bool> showYearTrob = std::nullopt;
        std::optional<bool> showLifeTrob = std::nullopt;
    };
    TrobSetting copyWith(const Changes &c) const
    {
        TrobSetting s;
        s.todayKnowledgeIndex = c.todayKnowledgeIndex.value_or(todayKnowledgeIndex);
        s.showKnowledge = c.showKnowledge.value_or(showKnowledge);
        s.showDayTrob = c.showDayTrob.value_or(showDayTrob);
        s.showWeekTrob = c.showWeekTrob.value_or(showWeekTrob);
        s.showMonthTrob = c.showMonthTrob.value_or(showMonthTrob);
        s.showSeasonTrob = c.showSeasonTrob.value_or(showSeasonTrob);
        s.showYearTrob = c.showYearTrob.value_or(showYearTrob);
        s.showLifeTrob = c.showLifeTrob.value_or(showLifeTrob);
        return s;
    }
    // Whether the tab of a period (1 day … 6 life) is shown; the overdue tab (0) always is.
    bool showsTab(qint64 trobType) const;

    bool operator==(const TrobSetting &) const = default;
};

// The planning tips of the tips card.
class TrobTips
{
public:
    static constexpr int kCount = 26;
    // The tip of an index; "\n" breaks a line. An index outside the table gives tip 0.
    static QString tip(qint64 index);
    // A stored index as the card can use it: one outside 0 .. kCount - 1 (a damaged or foreign
    // settings file) counts as 0.
    static qint64 validIndex(qint64 index) { return index >= 0 && index < kCount ? index : 0; }
    static qint64 next(qint64 index) { return validIndex(index) < kCount - 1 ? validIndex(index) + 1 : 0; }
    static qint64 previous(qint64 index)
    {
        return validIndex(index) == 0 ? kCount - 1 : validIndex(index) - 1;
    }
    // Moves the stored index on by one for the next run (the board does it once per opening);
    // the current run keeps showing the tip it read at start.
    static void advanceStoredTip();
};

// Holds the board's options; reads the keys once, when created, and writes a key in the same
// call that changes its field. Moving through the tips changes the current run only.
class TrobSettingNotifier : public Notifier<TrobSetting>
{
public:
    static inline const QString kTodayKnowledgeKey = QStringLiteral("today_knowledge");
    static inline const QString kShowKnowledgeKey = QStringLiteral("show_knowledge");

    TrobSettingNotifier();

    void saveShowKnowledge(bool value);
    void saveShowDayTrob(bool value);
    void saveShowWeekTrob(bool value);
    void saveShowMonthTrob(bool value);
    void saveShowSeasonTrob(bool value);
    void saveShowYearTrob(bool value);
    void saveShowLifeTrob(bool value);
    // Shows the tab of a period (1 … 6) or hides it; the period's own saver.
    void saveShowTab(qint64 trobType, bool value);
    void moveTodayKnowledgeNext();
    void moveTodayKnowledgeLast();

    static TrobSetting load();
};

inline const Provider<TrobSettingNotifier> trobSettingProvider { [](ProviderContainer &) {
    return std::make_unique<TrobSettingNotifier>();
} };

} // namespace tarnwick
