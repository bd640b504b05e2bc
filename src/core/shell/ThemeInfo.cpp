/*
 * Keeps the chosen colour theme and mode, and builds the colours the views paint with. The setters
 * publish the new state, finish writing it to the settings, then update the home widgets and the
 * host's cards; the getters read the stored numbers back when the notifier is constructed.
 * buildThemeData() works from the ThemeInfo it is given and reads no stored setting.
 */
#include "core/shell/ThemeInfo.h"

#include "core/shell/HomeWidgetUtil.h"
#include "core/shell/NativeApi.h"

namespace tarnwick {

// The position in this table is what the settings store, so reordering entries would change the
// theme of existing users. The bound 13 used in this file follows from its length of 14.
const std::array<ThemeEntity, 14> &ThemeEntity::all()
{
    static const std::array<ThemeEntity, 14> table{{
        {QStringLiteral("Trob绿"), 0xFF3C9566, QStringLiteral("池塘边的Trob声一片，月光下泛着碧绿的荷叶")},
        {QStringLiteral("松林绿"), 0xFF485B4D, QStringLiteral("深山老林中的古木，诉说着岁月的故事")},
        {QStringLiteral("碧青"), 0xFF5CB3CC, QStringLiteral("江南烟雨后的天空，清透见底的西湖水色")},
        {QStringLiteral("艾绿"), 0xFFCAD3C3, QStringLiteral("端午节的艾草香，浅浅的绿意萦绕心间")},
        {QStringLiteral("百灵鸟灰"), 0xFFB4A992, QStringLiteral("晨曦中百灵鸟的羽毛，朦胧温暖的大地色调")},
        {QStringLiteral("淡蓝灰"), 0xFF5E7987, QStringLiteral("雨后初霁的远山，若隐若现的云雾缭绕")},
        {QStringLiteral("安安蓝"), 0xFF3170A7, QStringLiteral("夜幕降临时的海面，平静而深邃的港湾")},
        {QStringLiteral("葡萄紫"), 0xFF411C35, QStringLiteral("深秋夜晚的葡萄园，沉淀着甜美的果香")},
        {QStringLiteral("扁豆紫"), 0xFFA35C8F, QStringLiteral("暮春时节的紫藤萝，缠绕着老墙的记忆")},
        {QStringLiteral("白芨红"), 0xFFDE7897, QStringLiteral("初恋般的脸红心跳，少女心事的粉红色")},
        {QStringLiteral("藏花红"), 0xFFEC2D7A, QStringLiteral("西藏高原上的绯红花朵，在风中倔强绽放")},
        {QStringLiteral("草茉莉红"), 0xFFEF475D, QStringLiteral("夏日清晨的茉莉花苞，带着露珠初绽时的娇艳")},
        {QStringLiteral("暗紫苑红"), 0xFF82202B, QStringLiteral("古老庭院中的紫苑花，诉说着沉静的王朝往事")},
        {QStringLiteral("南瓜黄"), 0xFFFC8C23, QStringLiteral("秋收时节的金色南瓜，温暖了整个农家小院")},
    }};
    return table;
}

// Drops the alpha and pads to six digits: 0xFF3C9566 gives "ff3c9566", and 0x0000000A gives
// "ff00000a".
QString toHexString(Argb color)
{
    return QStringLiteral("ff") + QStringLiteral("%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0')).toLower();
}

int ThemeInfoNotifier::getThemeIndex()
{
    // Checked as 64 bits before narrowing, so an oversized stored number falls back to 0 rather
    // than wrapping into range.
    const qint64 v = SpUtil::getInt(kIndexKey, 0);
    return v < 0 || v > 13 ? 0 : static_cast<int>(v);
}

int ThemeInfoNotifier::getThemeModeIndex()
{
    const qint64 v = SpUtil::getInt(kModeKey, 0);
    return v < 0 || v > 2 ? 0 : static_cast<int>(v);
}

namespace {
// The host's cards follow the theme; a desktop has no host, so this always fails quietly.
QCoro::Task<void> invalidateHostTheme()
{
    // Caught here so that a failing host call does not fail the theme change that awaits it.
    try {
        co_await NativeApi(QString()).invalidateThemeAndRefreshWidgets();
    } catch (...) {
    }
}
} // namespace

QCoro::Task<void> ThemeInfoNotifier::setThemeIndex(int index)
{
    const auto &table = ThemeEntity::all();
    const Argb seed = table.at(static_cast<size_t>(std::clamp(index, 0, 13))).color;
    // The store holds the new theme colour before anyone hears of the change, so whatever reads
    // it on the change (the events of tasks without a category colour) gets the new one.
    QCoro::Task<void> colorWritten = SpUtil::putString(kColorKey, toHexString(seed));
    set(value().copyWith(index));
    co_await SpUtil::putInt(kIndexKey, index);
    // The colour write started above is awaited here, so the widget update runs after both writes.
    co_await colorWritten;
    HomeWidgetUtil::update(QStringLiteral("theme_change"));
    co_await invalidateHostTheme();
}

QCoro::Task<void> ThemeInfoNotifier::setThemeMode(int mode)
{
    set(value().copyWith(std::nullopt, mode));
    co_await SpUtil::putInt(kModeKey, mode);
    HomeWidgetUtil::update(QStringLiteral("theme_mode_change"));
    co_await invalidateHostTheme();
}

ThemeData ThemeInfoNotifier::buildThemeData(const ThemeInfo &info, bool dark)
{
    const auto &table = ThemeEntity::all();
    // A ThemeInfo can be built with any number, so the index is checked again before the table
    // lookup.
    const int index = info.themeEntityInt < 0 || info.themeEntityInt > 13 ? 0 : info.themeEntityInt;
    const Argb seed = table.at(static_cast<size_t>(index)).color;
    ThemeData data;
    data.scheme = ColorScheme::fromSeed(seed, dark);
    // The exact theme colour replaces the primary that fromSeed() set. These overrides must come
    // before PaintColors::of(), which is given the finished scheme.
    data.scheme.primary = seed;
    data.scheme.surfaceTint = 0x00000000;
    data.scheme.background = dark ? 0xFF121212 : 0xFFF8F8FB;
    data.scheme.surface = dark ? 0xFF1E1E1E : 0xFFFFFFFF;
    // Text on a primary fill must read against the seed itself, which may be pale or dark.
    const Hct source = Hct::fromArgb(seed);
    data.scheme.onPrimary = PaintColors::toneWithContrast(
        source.hue(), 36, dark ? 20 : 100, { seed }, PaintColors::kTextContrast);
    data.paint = PaintColors::of(data.scheme);
    return data;
}

} // namespace tarnwick
