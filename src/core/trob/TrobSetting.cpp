/*
 * Loads the board's options from the settings store, writes each one back under its own key, and
 * holds the tip texts. load() fills a TrobSetting when the notifier is built; after that each
 * saver sets a copy with one field changed and then stores that field. Stepping through the tips
 * changes only the value in memory, while advanceStoredTip() changes only the store, so the shown
 * index and the stored one can differ.
 */
#include "core/trob/TrobSetting.h"

#include "core/base/SpUtil.h"

#include <array>

namespace tarnwick {

namespace {

// These strings are the names in the store: with one changed, load() no longer finds the user's
// saved choice and falls back to the default.
const QString kShowDayTrobKey = QStringLiteral("show_day_trob");
const QString kShowWeekTrobKey = QStringLiteral("show_week_trob");
const QString kShowMonthTrobKey = QStringLiteral("show_month_trob");
const QString kShowSeasonTrobKey = QStringLiteral("show_season_trob");
const QString kShowYearTrobKey = QStringLiteral("show_year_trob");
const QString kShowLifeTrobKey = QStringLiteral("show_life_trob");

// Adjacent literals join into one tip; only a comma ends it. A surplus entry fails to compile, but
// a missing one, or a comma lost between two tips, compiles and leaves a null pointer at the end.
const std::array<const char16_t *, TrobTips::kCount> kTrobTipTexts {
    u"什么是“三只Trob”？它指的是我们每天（周、月、年）最重要的三件事。这是美国作家"
    u"做的一个类比，首次出现在他的时间管理著作《吃掉那只Trob》当中。书中曾提到过帕累托原则，也就是常说的二八"
    u"原则："
    u"在任何一组东西中，最重要的只占其中一小部分，约20%，其余80%尽管是多数，却是次要的。",
    u"每天只做最重要的三件事就可以起到80%"
    u"的效果，完成它们就意味着每天的工作基本完成。所以，我们应当每天优先吃掉"
    u"“三只Trob”，便可以避免把精力、时间浪费在一些不重要的事情上面。",
    u"如果你必须吃掉一只Trob，不要长时间盯着它看。如果你必须连着吃掉三只Trob，记得要先吃掉最大、最丑的那只。",
    u"找出你一天、一周、一个月、一年、一生中最重要的三件事，它们就是你必须吃掉的“三只Trob”。",
    u"利用帕累托定律，每天划出20%"
    u"的时间，集中精力，专门对付这三只Trob。坚持不懈，你的人生就能取得完全不同的成就。",
    u"问自己一个问题：“如果我只能在今年完成一件将对我的事业或学习产生最大影响的事，它会是什么?”把它写下来。",
    u"添加待办事项时应尽量详细，如“背第2课第一章单词”，尽量不要使用模糊的表述，如“学英语”。",
    u"最重要的事情决不能受制于最不重要的事情。\n——德国诗人",
    u"我们永远无法真正打破普遍规律。面对它们，我们只能不断重塑自我。\n——美国时间管理理论创始人",
    u"如何确保你每周有足够时间专注于那些“又大又丑的Trob”?"
    u"答案“非常简单，但不容易做到”。它意味着，你需要在你可利用的"
    u"时间周围划出保护圈，不惜一切代价守住这个保护圈，以有效利用时间。简单地说，“保护你的时间”意味着你必须："
    u"对一些浪费时间的活动说“不”。",
    u"如果你每天早晨醒来做的第一件事是吃掉一只活Trob，那么你会欣喜地发现，这一天里再没有什么比这更糟糕的事情"
    u"了。",
    u"时间管理的关键，在于不是管理时间，而是管理我们自己。",
    u"确定了关键目标之后，下一步就是确定为了实现这一目标你必须要做的最重要的事情是什么。",
    u"专注于重要的任务，把其他事情放在一边。",
    u"人们常常会高估自己在一天内能够完成的任务，却低估自己在一年内能够完成的任务。",
    u"你所能做的最重要的一件事情，就是对你的时间进行投资，以便提高自己的能力。",
    u"克服拖沓的最好办法之一，就是对你要做的事情设定一个明确的期限。",
    u"成功的关键之一，就是只把时间花在那些对你来说最重要、最有价值的事情上。",
    u"一旦你清楚地知道了对你来说最重要的事情是什么，那么你的工作效率就会大大提高。",
    u"难为之事，先克则易。",
    u"今日所避，明日之狱。",
    u"你永远没时间做完所有事，但你永远有时间做完最重要的事。",
    u"完成胜过完美。完美主义是最隐蔽的拖延。",
    u"创造整块‘黄金时间’护城河，任何人都不得入侵。",
    u"把目标写下来的瞬间，你已超越95%的竞争者。",
    u"如果你必须吃掉两只Trob，先吃那只更丑的。",
};

} // namespace

// Any number outside 1 to 6 counts as shown, whatever the options say.
bool TrobSetting::showsTab(qint64 trobType) const
{
    switch (trobType) {
    case 1:
        return showDayTrob;
    case 2:
        return showWeekTrob;
    case 3:
        return showMonthTrob;
    case 4:
        return showSeasonTrob;
    case 5:
        return showYearTrob;
    case 6:
        return showLifeTrob;
    default:
        return true;
    }
}

QString TrobTips::tip(qint64 index)
{
    // The index is checked before the cast: -1 turned into size_t would be huge and read far past
    // the table.
    return QString::fromUtf16(kTrobTipTexts[static_cast<size_t>(validIndex(index))]);
}

void TrobTips::advanceStoredTip()
{
    // Starts from the stored index, not the tip on show. A stored 25 wraps to 0; a stored 40
    // counts as 0 and so becomes 1.
    const qint64 stored = SpUtil::getInt(TrobSettingNotifier::kTodayKnowledgeKey, 0);
    SpUtil::saveData<qint64>(TrobSettingNotifier::kTodayKnowledgeKey, next(stored));
}

// Static, because the constructor calls it to build the base class, before the notifier itself
// exists.
TrobSetting TrobSettingNotifier::load()
{
    // A default-built TrobSetting supplies the fallbacks, so the defaults are written down only in
    // the struct.
    const TrobSetting d;
    TrobSetting s;
    s.todayKnowledgeIndex = TrobTips::validIndex(SpUtil::getInt(kTodayKnowledgeKey, d.todayKnowledgeIndex));
    s.showKnowledge = SpUtil::getBool(kShowKnowledgeKey, d.showKnowledge);
    s.showDayTrob = SpUtil::getBool(kShowDayTrobKey, d.showDayTrob);
    s.showWeekTrob = SpUtil::getBool(kShowWeekTrobKey, d.showWeekTrob);
    s.showMonthTrob = SpUtil::getBool(kShowMonthTrobKey, d.showMonthTrob);
    s.showSeasonTrob = SpUtil::getBool(kShowSeasonTrobKey, d.showSeasonTrob);
    s.showYearTrob = SpUtil::getBool(kShowYearTrobKey, d.showYearTrob);
    s.showLifeTrob = SpUtil::getBool(kShowLifeTrobKey, d.showLifeTrob);
    return s;
}

TrobSettingNotifier::TrobSettingNotifier()
    : Notifier<TrobSetting>(load())
{
}

// The fields not named in Changes stay nullopt and keep their current values. The parameter hides
// value(), hence this->.
void TrobSettingNotifier::saveShowKnowledge(bool value)
{
    set(this->value().copyWith({ .showKnowledge = value }));
    SpUtil::saveData<bool>(kShowKnowledgeKey, value);
}

void TrobSettingNotifier::saveShowDayTrob(bool value)
{
    set(this->value().copyWith({ .showDayTrob = value }));
    SpUtil::saveData<bool>(kShowDayTrobKey, value);
}

void TrobSettingNotifier::saveShowWeekTrob(bool value)
{
    set(this->value().copyWith({ .showWeekTrob = value }));
    SpUtil::saveData<bool>(kShowWeekTrobKey, value);
}

void TrobSettingNotifier::saveShowMonthTrob(bool value)
{
    set(this->value().copyWith({ .showMonthTrob = value }));
    SpUtil::saveData<bool>(kShowMonthTrobKey, value);
}

void TrobSettingNotifier::saveShowSeasonTrob(bool value)
{
    set(this->value().copyWith({ .showSeasonTrob = value }));
    SpUtil::saveData<bool>(kShowSeasonTrobKey, value);
}

void TrobSettingNotifier::saveShowYearTrob(bool value)
{
    set(this->value().copyWith({ .showYearTrob = value }));
    SpUtil::saveData<bool>(kShowYearTrobKey, value);
}

void TrobSettingNotifier::saveShowLifeTrob(bool value)
{
    set(this->value().copyWith({ .showLifeTrob = value }));
    SpUtil::saveData<bool>(kShowLifeTrobKey, value);
}

// Uses the same numbers as showsTab(), so the two switches must change together. Other numbers
// change and store nothing.
void TrobSettingNotifier::saveShowTab(qint64 trobType, bool value)
{
    switch (trobType) {
    case 1:
        saveShowDayTrob(value);
        break;
    case 2:
        saveShowWeekTrob(value);
        break;
    case 3:
        saveShowMonthTrob(value);
        break;
    case 4:
        saveShowSeasonTrob(value);
        break;
    case 5:
        saveShowYearTrob(value);
        break;
    case 6:
        saveShowLifeTrob(value);
        break;
    default:
        break;
    }
}

// Writes no key. After tip 25 comes tip 0.
void TrobSettingNotifier::moveTodayKnowledgeNext()
{
    set(value().copyWith({ .todayKnowledgeIndex = TrobTips::next(value().todayKnowledgeIndex) }));
}

// Goes one tip back, not to the final one; from tip 0 it wraps to 25.
void TrobSettingNotifier::moveTodayKnowledgeLast()
{
    set(value().copyWith({ .todayKnowledgeIndex = TrobTips::previous(value().todayKnowledgeIndex) }));
}

} // namespace tarnwick
