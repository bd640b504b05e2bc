#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/entry/InputModeNotifier.h"

#include <map>

#include <memory>

namespace tarnwick {

// The small view states of the side panel and the list pane. Each reads its first value from
// the settings store and writes every change back under its key in the same call, so all of
// them survive a restart; nothing here is reset at sign-out.

// Whether the side panel is shown.
class ShowSliderPageNotifier : public SettingNotifier<bool>
{
public:
    ShowSliderPageNotifier()
        : SettingNotifier<bool>(QStringLiteral("state_show_slider"), true)
    {
    }
    void setShow(bool show) { set(show); }
};
inline const Provider<ShowSliderPageNotifier> showSliderProvider { [](ProviderContainer &) {
    return std::make_unique<ShowSliderPageNotifier>();
} };

// How tasks are drawn: 0 as the grouped list, anything else as the four quadrants.
class TaskShowModeNotifier : public SettingNotifier<qint64>
{
public:
    TaskShowModeNotifier()
        : SettingNotifier<qint64>(QStringLiteral("state_task_show_mode"), 0)
    {
    }
    void setMode(qint64 mode) { set(mode); }
};
inline const Provider<TaskShowModeNotifier> taskShowModeProvider { [](ProviderContainer &) {
    return std::make_unique<TaskShowModeNotifier>();
} };

// The day range keys of the time filter, in the order the chips show them.
namespace CurrentShowTime {
inline const QString today = QStringLiteral("today");
inline const QString tomorrow = QStringLiteral("tomorrow");
inline const QString thisWeek = QStringLiteral("thisWeek");
inline const QString nextWeek = QStringLiteral("nextWeek");
inline const QString noDate = QStringLiteral("noDate");
} // namespace CurrentShowTime

// The day range of the time filter (a CurrentShowTime key).
class TimeSelectedNotifier : public SettingNotifier<QString>
{
public:
    TimeSelectedNotifier()
        : SettingNotifier<QString>(QStringLiteral("state_current_show_time"), CurrentShowTime::today)
    {
    }
    void setTime(const QString &key) { set(key); }
};
inline const Provider<TimeSelectedNotifier> currentTimeSelectedProvider { [](ProviderContainer &) {
    return std::make_unique<TimeSelectedNotifier>();
} };

// Whether the side panel's tag list is open.
class TagExpandedNotifier : public SettingNotifier<bool>
{
public:
    TagExpandedNotifier()
        : SettingNotifier<bool>(QStringLiteral("root_tag_expanded"), false)
    {
    }
    void toggle() { set(!value()); }
};
inline const Provider<TagExpandedNotifier> tagExpandedProvider { [](ProviderContainer &) {
    return std::make_unique<TagExpandedNotifier>();
} };

// Whether the side panel's "共享给我" section is open.
class SharedToMeExpandedNotifier : public SettingNotifier<bool>
{
public:
    SharedToMeExpandedNotifier()
        : SettingNotifier<bool>(QStringLiteral("root_shared_to_me_expanded"), false)
    {
    }
};
inline const Provider<SharedToMeExpandedNotifier> sharedToMeExpandedProvider { [](ProviderContainer &) {
    return std::make_unique<SharedToMeExpandedNotifier>();
} };

// Whether the side panel's "我共享的" section is open.
class MySharedExpandedNotifier : public SettingNotifier<bool>
{
public:
    MySharedExpandedNotifier()
        : SettingNotifier<bool>(QStringLiteral("root_my_shared_expanded"), false)
    {
    }
};
inline const Provider<MySharedExpandedNotifier> mySharedExpandedProvider { [](ProviderContainer &) {
    return std::make_unique<MySharedExpandedNotifier>();
} };

// The list pane's tab: 0 tasks, 1 memos, 2 notes (the archive and trash pages share it).
class ListTabIndexNotifier : public SettingNotifier<qint64>
{
public:
    explicit ListTabIndexNotifier(InputModeNotifier &inputMode)
        : SettingNotifier<qint64>(QStringLiteral("state_list_tab_index"), 0)
        , m_inputMode(inputMode)
    {
    }
    // Selects the tab and switches the entry panel to its record kind, so a new entry is of the
    // kind of the visible list. Indexes other than 0, 1 and 2 are ignored.
    void setTabIndex(qint64 index)
    {
        if (index < 0 || index > 2) {
            return;
        }
        set(index);
        m_inputMode.changeMode(static_cast<CoreDataType>(index + 1));
    }

private:
    InputModeNotifier &m_inputMode;
};
inline const Provider<ListTabIndexNotifier> listTabIndexProvider { [](ProviderContainer &c) {
    return std::make_unique<ListTabIndexNotifier>(c.read(inputModeProvider));
} };

// Whether one titled group of a grouped list is expanded, kept under
// "title_expanded_state_<group key>" (true when never set). Lists that use the same group key
// share the flag.
//
// Only a collapsed group is written down: expanding removes the key, which reads the same.
// Lists whose groups come and go (one per day) would otherwise leave a key behind for every
// group ever shown, and the settings file would grow without end.
class TitleExpandedNotifier : public Notifier<bool>
{
public:
    explicit TitleExpandedNotifier(const QString &groupKey)
        : Notifier<bool>(SpUtil::getBool(keyOf(groupKey), true),
            [key = keyOf(groupKey)](const bool &expanded) {
                if (expanded) {
                    SpUtil::remove(key);
                } else {
                    SpUtil::saveData<bool>(key, false);
                }
            })
    {
    }
    void setValue(bool expanded) { set(expanded); }
    static QString keyOf(const QString &groupKey) { return QStringLiteral("title_expanded_state_") + groupKey; }
};

// One TitleExpandedNotifier per group key, made on first use and kept with the container.
class TitleExpandedFamily
{
public:
    TitleExpandedNotifier &of(const QString &groupKey)
    {
        std::unique_ptr<TitleExpandedNotifier> &slot = m_notifiers[groupKey];
        if (!slot) {
            slot = std::make_unique<TitleExpandedNotifier>(groupKey);
        }
        return *slot;
    }

private:
    std::map<QString, std::unique_ptr<TitleExpandedNotifier>> m_notifiers;
};
inline const Provider<TitleExpandedFamily> titleExpandedProvider { [](ProviderContainer &) {
    return std::make_unique<TitleExpandedFamily>();
} };

} // namespace tarnwick
